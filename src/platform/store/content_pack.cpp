/*
 * Flattens lists of sprites and audio clips into one run of bytes and rebuilds them from it.
 * Packing sends a count, then each item's fields, through Writer into a ByteSink; the vector
 * overloads collect the same bytes in a VectorSink. Unpacking walks them once with Reader in the
 * same field order and gives up at the first value that does not fit. The bytes carry no field
 * tags, so a pack function and its unpack partner must change together.
 */
#include "platform/store/content_pack.h"

#include <cstring>
#include <string>

namespace nimbrel::platform {

namespace {

class Writer {
 public:
  explicit Writer(ByteSink& out) : out_(out) {}
  void put(const void* data, size_t n) { out_.put(data, n); }
  // Goes out in the machine's own byte order; Reader::u32 takes it back the same way.
  void u32(uint32_t v) { put(&v, 4); }
  void text(const std::string& s) {
    u32(uint32_t(s.size()));
    put(s.data(), s.size());
  }

 private:
  ByteSink& out_;
};

class VectorSink final : public ByteSink {
 public:
  void put(const void* data, size_t n) override {
    auto p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
  }
  std::vector<uint8_t> bytes;
};

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& b) : bytes_(b) {}
  bool get(void* out, size_t n) {
    // at_ never passes the end, so this subtraction cannot wrap, while at_ + n could for a huge n.
    if (n > bytes_.size() - at_) return false;
    if (n == 0) return true;  // an empty clip has no buffer to copy into
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  bool u32(uint32_t& v) { return get(&v, 4); }
  bool text(std::string& s) {
    uint32_t n = 0;
    if (!u32(n) || n > left()) return false;
    s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return true;
  }
  size_t left() const { return bytes_.size() - at_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

bool saneSide(uint32_t px) {
  return px >= 1 && px <= kMaxPictureSide;
}

// NaN fails both comparisons.
bool sanePixelsPerUnit(float ppu) {
  return ppu >= kMinPixelsPerUnit && ppu <= kMaxPixelsPerUnit;
}

}  // namespace

// After the count, a 2 by 1 sprite named "ab" takes 4 + 2 + 4 + 4 + 4 + 2 * 4 = 26 bytes.
void packSprites(const std::vector<SpritePtr>& sprites, ByteSink& out) {
  Writer w(out);
  w.u32(uint32_t(sprites.size()));
  for (const SpritePtr& s : sprites) {
    w.text(s->name);
    w.put(&s->pixelsPerUnit, sizeof s->pixelsPerUnit);
    w.u32(uint32_t(s->image()->width));
    w.u32(uint32_t(s->image()->height));
    w.put(s->image()->pixels.data(), s->image()->pixels.size() * 4);
  }
}

std::vector<uint8_t> packSprites(const std::vector<SpritePtr>& sprites) {
  VectorSink sink;
  packSprites(sprites, sink);
  // A plain return would copy the member; the move hands its buffer over.
  return std::move(sink.bytes);
}

std::optional<std::vector<SpritePtr>> unpackSprites(const std::vector<uint8_t>& bytes) {
  Reader r(bytes);
  uint32_t count = 0;
  if (!r.u32(count)) return std::nullopt;
  // Nothing is reserved from count, which is still unproven: a false one fails at the first
  // missing item.
  std::vector<SpritePtr> out;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    float ppu = 0.0f;
    uint32_t w = 0, h = 0;
    if (!r.text(name) || !r.get(&ppu, sizeof ppu) || !r.u32(w) || !r.u32(h)) return std::nullopt;
    // Tested before the Image is made, so damaged sides cannot cause a huge allocation, and the
    // pixel read below needs no check of its own.
    if (!saneSide(w) || !saneSide(h) || !sanePixelsPerUnit(ppu) || uint64_t(w) * h * 4 > r.left())
      return std::nullopt;
    Image img(static_cast<int>(w), static_cast<int>(h));
    r.get(img.pixels.data(), img.pixels.size() * 4);
    out.push_back(Sprite::make(std::move(name), std::move(img), ppu));
  }
  if (r.left() != 0) return std::nullopt;
  return out;
}

void packClips(const std::vector<AudioClipPtr>& clips, ByteSink& out) {
  Writer w(out);
  w.u32(uint32_t(clips.size()));
  for (const AudioClipPtr& c : clips) {
    w.text(c->name);
    w.u32(uint32_t(c->samples().size()));
    w.put(c->samples().data(), c->samples().size() * 2);
  }
}

std::vector<uint8_t> packClips(const std::vector<AudioClipPtr>& clips) {
  VectorSink sink;
  packClips(clips, sink);
  return std::move(sink.bytes);
}

std::optional<std::vector<AudioClipPtr>> unpackClips(const std::vector<uint8_t>& bytes) {
  Reader r(bytes);
  uint32_t count = 0;
  if (!r.u32(count)) return std::nullopt;
  std::vector<AudioClipPtr> out;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    uint32_t n = 0;
    // n counts samples of two bytes: 300 samples need 600 bytes left, or the whole list is
    // refused.
    if (!r.text(name) || !r.u32(n) || n == 0 || n > kMaxClipSamples || uint64_t(n) * 2 > r.left())
      return std::nullopt;
    std::vector<int16_t> samples(n);
    r.get(samples.data(), size_t(n) * 2);
    out.push_back(AudioClip::make(std::move(name), std::move(samples)));
  }
  // Bytes left over mean the count or a length was wrong, so the clips already built are dropped
  // too.
  if (r.left() != 0) return std::nullopt;
  return out;
}

}  // namespace nimbrel::platform
