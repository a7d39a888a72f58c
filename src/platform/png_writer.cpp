/*
 * Turns 32-bit pixels into a PNG in memory and can save it to a file. The pixels are first laid
 * out as unfiltered rows, then packed into one deflate block with the fixed Huffman codes, and
 * each part is framed as a chunk with its length and checksum. Matches are tried at just two
 * distances, one pixel and one row back, so no search table is needed. The bit writer appends to
 * the vector that already holds the zlib header, and it must be flushed before the checksum
 * follows.
 */
#include "platform/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace nimbrel::platform {

namespace {

std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

uint32_t crc32(const uint8_t* data, size_t n) {
  static const std::array<uint32_t, 256> table = crcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const uint8_t* data, size_t n) {
  uint32_t a = 1, b = 0;
  while (n > 0) {
    size_t block = std::min<size_t>(n, 5552);  // the most bytes before the sums can overflow
    n -= block;
    // b adds a after the byte has gone into it, so the order matters: the single byte 0x61 gives a
    // = 98, b = 98 and the result 0x00620062.
    for (; block > 0; --block) a += *data++, b += a;
    a %= 65521u, b %= 65521u;
  }
  return b << 16 | a;
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  putBig32(out, uint32_t(data.size()));
  // Taken after the length is written, because the checksum covers the type and the data but not
  // the length.
  size_t from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBig32(out, crc32(out.data() + from, out.size() - from));
}

// Deflate's bits go out least significant first; its Huffman codes most significant first.
class Bits {
 public:
  explicit Bits(std::vector<uint8_t>& out) : out_(out) {}
  void put(uint32_t value, int count) {
    // Fewer than 8 bits are pending on entry, so even 32 new ones fit. The value must have no bits
    // set above count, or they would spill into what is put next.
    acc_ |= uint64_t(value) << fill_;
    fill_ += count;
    while (fill_ >= 8) out_.push_back(uint8_t(acc_)), acc_ >>= 8, fill_ -= 8;
  }
  void code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    put(reversed, length);
  }
  void flush() {
    // The last partial byte is padded with zero bits; on a byte boundary nothing is added.
    if (fill_ > 0) out_.push_back(uint8_t(acc_));
    acc_ = 0, fill_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int fill_ = 0;
};

// The fixed Huffman codes of the literal and length symbols, bits in the order they go out.
struct Code {
  uint16_t bits;
  uint8_t length;
};
std::array<Code, 288> fixedCodes() {
  std::array<Code, 288> t{};
  for (int s = 0; s < 288; ++s) {
    // For example, symbol 65 gets 0x30 + 65 = 0x71 in 8 bits, stored reversed as 0x8E.
    uint32_t code = s < 144   ? 0x30u + uint32_t(s)
                    : s < 256 ? 0x190u + uint32_t(s - 144)
                    : s < 280 ? uint32_t(s - 256)
                              : 0xC0u + uint32_t(s - 280);
    int length = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    t[size_t(s)] = {uint16_t(reversed), uint8_t(length)};
  }
  return t;
}

void symbol(Bits& bits, int s) {
  static const std::array<Code, 288> codes = fixedCodes();
  const Code& c = codes[size_t(s)];
  bits.put(c.bits, c.length);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kMaxMatch = 258;
constexpr size_t kMaxDistance = 32768;

// Takes lengths 3 to 258 and distances 1 to 32768; smaller values would run off the front of the
// tables. Length 20 at distance 4 stops at base 19, so it sends symbol 269 with 1 in two extra
// bits, then distance code 3 with no extra bits.
void match(Bits& bits, int length, int distance) {
  int l = 28;
  while (kLengthBase[l] > length) --l;
  symbol(bits, 257 + l);
  bits.put(uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  bits.code(uint32_t(d), 5);
  bits.put(uint32_t(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// One fixed-code deflate block over the bytes: at each place the longer of the matches with the
// pixel before and with the row above, else a literal.
void deflate(const std::vector<uint8_t>& raw, size_t pixelBytes, size_t rowBytes, Bits& bits) {
  bits.put(1, 1);  // the last block
  bits.put(1, 2);  // fixed codes
  const size_t n = raw.size();
  size_t distances[2] = {pixelBytes, rowBytes};
  size_t i = 0;
  while (i < n) {
    size_t best = 0, bestDistance = 0;
    const size_t most = std::min<size_t>(kMaxMatch, n - i);
    for (size_t d : distances) {
      // A match cannot start before the data, so the first row has no row above. An RGBA row of
      // 8192 pixels takes 32769 bytes, which leaves only the pixel distance.
      if (d > i || d > kMaxDistance) continue;
      const uint8_t* a = raw.data() + i;
      const uint8_t* b = a - d;
      // The match may run past i into its own output, since a decoder copies byte by byte; this is
      // how one pixel repeats along a row.
      size_t len = 0;
      while (len < most && a[len] == b[len]) ++len;
      // On a tie the pixel distance, tried first, stays.
      if (len > best) best = len, bestDistance = d;
    }
    // Deflate has no code for a match shorter than 3.
    if (best >= 3) {
      match(bits, int(best), int(bestDistance));
      i += best;
    } else {
      symbol(bits, raw[i++]);
    }
  }
  symbol(bits, 256);  // end of block
  bits.flush();
}

}  // namespace

std::vector<uint8_t> PngWriter::encode(const uint32_t* pixels, int w, int h, int pitch,
                                       bool alpha) {
  const size_t channels = alpha ? 4 : 3;
  const size_t rowBytes = 1 + size_t(w) * channels;  // a filter byte (none) leads each row
  std::vector<uint8_t> raw(rowBytes * size_t(h));
  for (int y = 0; y < h; ++y) {
    uint8_t* out = raw.data() + size_t(y) * rowBytes;
    *out++ = 0;
    // The pitch counts pixels, not bytes, and may be negative for rows stored bottom up.
    const uint32_t* row = pixels + ptrdiff_t(y) * pitch;
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      *out++ = uint8_t(p >> 16), *out++ = uint8_t(p >> 8), *out++ = uint8_t(p);
      if (alpha) *out++ = uint8_t(p >> 24);
    }
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> head;
  putBig32(head, uint32_t(w));
  putBig32(head, uint32_t(h));
  head.insert(head.end(), {8, uint8_t(alpha ? 6 : 2), 0, 0, 0});  // 8 bits, RGB(A), plain
  chunk(png, "IHDR", head);
  // The two bytes read as one big-endian number must divide by 31: 0x7801 is 30721, or 31 * 991.
  std::vector<uint8_t> data = {0x78, 0x01};  // a zlib stream, 32 KB window
  data.reserve(raw.size() / 4);
  Bits bits(data);
  deflate(raw, channels, rowBytes, bits);
  // The sum is over the unpacked rows, not the deflated bytes.
  putBig32(data, adler32(raw.data(), raw.size()));
  chunk(png, "IDAT", data);
  chunk(png, "IEND", {});
  return png;
}

bool PngWriter::save(const uint32_t* pixels, int w, int h, int pitch, bool alpha,
                     const std::string& path) {
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> png = encode(pixels, w, h, pitch, alpha);
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f.get()) == png.size();
  // Closing writes out what is still buffered, so its failure counts too. It comes before ok so
  // that a short write still closes the file, and release keeps the pointer from closing it twice.
  return std::fclose(f.release()) == 0 && ok;
}

}  // namespace nimbrel::platform
