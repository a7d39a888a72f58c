#include "platform/render/turned_copy.h"

#include <algorithm>
#include <cmath>

#include "platform/render/row_workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nimbrel::platform {

namespace {

// Two 8-bit channels at a time (bits 0-7 and 16-23), each times k / 255, rounded.
inline uint32_t scalePair(uint32_t pair, uint32_t k) {
  uint32_t x = pair * k + 0x00800080u;
  return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// All four channels times k / 255.
inline uint32_t scale(uint32_t p, uint32_t k) {
  return scalePair(p & 0x00FF00FFu, k) | (scalePair((p >> 8) & 0x00FF00FFu, k) << 8);
}

// A premultiplied texel over the pixel: the same sums SDL's blend makes with straight alpha,
// srcRGB * srcA + dstRGB * (1 - srcA) and srcA + dstA * (1 - srcA), in two multiplies.
inline uint32_t over(uint32_t dst, uint32_t src) {
  return src + scale(dst, 255 - (src >> 24));
}

// a * b / 255, rounded, for a and b in 0..255.
inline uint32_t mul255(uint32_t a, uint32_t b) {
  uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

// What a tint multiplies each premultiplied channel by: its colour times its opacity.
struct Tint {
  uint32_t r, g, b, a;
  explicit Tint(const TurnedCopy& c)
      : r(mul255(c.tintR, c.tintA)),
        g(mul255(c.tintG, c.tintA)),
        b(mul255(c.tintB, c.tintA)),
        a(c.tintA) {}
  uint32_t operator()(uint32_t p) const {
    return (mul255(p >> 24, a) << 24) | (mul255((p >> 16) & 255, r) << 16) |
           (mul255((p >> 8) & 255, g) << 8) | mul255(p & 255, b);
  }
};

// std::ceil, std::floor and std::lround are calls into the maths library on a plain x86-64
// build, and every row needs several. These give the same within the range they are used in:
// a row's columns (anything below -1 or far beyond a row acts the same), and fixed point
// positions far below 2^52.
inline float forRounding(float x, float ifNotANumber) {
  return x >= -1.0f ? std::min(x, 16777216.0f) : x < -1.0f ? -1.0f : ifNotANumber;
}
inline float ceilOf(float x) {
  int i = int(x);
  return float(i + int(float(i) < x));
}
inline float floorOf(float x) {
  int i = int(x);
  return float(i - int(float(i) > x));
}
inline int64_t fixed(float f) {
  double x = double(f) * 65536.0;
  int64_t r = int64_t(x);
  double rest = x - double(r);
  return r + int64_t(rest >= 0.5) - int64_t(rest <= -0.5);
}

// The columns [lo, hi) of a row whose source position start + i * step lies in [0, end);
// inverse is 1 / step, worked out once for all rows.
inline void keepInside(float start, float step, float inverse, float end, float& lo, float& hi) {
  if (step == 0.0f) {
    if (start < 0.0f || start >= end) hi = lo;
    return;
  }
  // A rounding that is not a number leaves its end as it was, as std::max and std::min would.
  const float a = -start * inverse, b = (end - start) * inverse;
  if (step > 0.0f) {
    lo = std::max(lo, ceilOf(forRounding(a, -1.0f)));
    hi = std::min(hi, ceilOf(forRounding(b, 16777216.0f)));
  } else {
    lo = std::max(lo, floorOf(forRounding(b, -2.0f)) + 1.0f);
    hi = std::min(hi, floorOf(forRounding(a, 16777216.0f)) + 1.0f);
  }
}

struct Span {
  int x0, y0, x1, y1;  // target pixels worth visiting, ends excluded
};

// The turned rectangle's bounds, cut to the writable part.
Span spanOf(const PixelTarget& t, const TurnedCopy& c, float cs, float sn) {
  const float xs[4] = {c.x, c.x + c.w, c.x, c.x + c.w};
  const float ys[4] = {c.y, c.y, c.y + c.h, c.y + c.h};
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
  for (int i = 0; i < 4; ++i) {
    float dx = xs[i] - c.pivotX, dy = ys[i] - c.pivotY;
    float px = c.pivotX + dx * cs - dy * sn, py = c.pivotY + dx * sn + dy * cs;
    minX = std::min(minX, px), maxX = std::max(maxX, px);
    minY = std::min(minY, py), maxY = std::max(maxY, py);
  }
  return {std::max(t.clipX0, int(std::floor(minX))), std::max(t.clipY0, int(std::floor(minY))),
          std::min(t.clipX1, int(std::ceil(maxX))), std::min(t.clipY1, int(std::ceil(maxY)))};
}

// The source position of pixel i of a row, in 16.16 fixed point texels of the part.
struct Walk {
  int64_t u, v, su, sv;  // at pixel 0, and the step to the next
  bool inside(int i, int w, int h) const {
    return uint64_t((u + su * i) >> 16) < uint64_t(w) && uint64_t((v + sv * i) >> 16) < uint64_t(h);
  }
};

#if defined(__SSE2__)
// The sums of scalePair in 16-bit lanes, eight channels at a time: x = c * k + 128, then
// (x + (x >> 8)) >> 8, which stays below 2^16.
inline __m128i scaleLanes(__m128i channels, __m128i k) {
  __m128i x = _mm_add_epi16(_mm_mullo_epi16(channels, k), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// "over" for four pixels: the same sums, but SSE2 has no 32-bit multiply, so the channels are
// spread to 16-bit lanes and each pixel's 255 - alpha to its four lanes.
inline __m128i overFour(__m128i dst, __m128i src) {
  const __m128i zero = _mm_setzero_si128();
  __m128i k = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(src, 24));
  k = _mm_or_si128(k, _mm_slli_epi32(k, 16));
  __m128i lo = scaleLanes(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(k, k));
  __m128i hi = scaleLanes(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(k, k));
  return _mm_add_epi32(src, _mm_packus_epi16(lo, hi));
}

// The tint for four pixels; its factors stand in a pixel's lane order (b, g, r, a).
inline __m128i tintFour(__m128i p, __m128i factors) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = scaleLanes(_mm_unpacklo_epi8(p, zero), factors);
  __m128i hi = scaleLanes(_mm_unpackhi_epi8(p, zero), factors);
  return _mm_packus_epi16(lo, hi);
}
#endif

// Blends n texels over the pixels, each after the tint when there is one.
void blendOver(uint32_t* out, const uint32_t* texels, int n, const Tint* tint) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i factors =
      tint ? _mm_set_epi16(short(tint->a), short(tint->r), short(tint->g), short(tint->b),
                           short(tint->a), short(tint->r), short(tint->g), short(tint->b))
           : _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    if (tint) src = tintFour(src, factors);
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(at, overFour(_mm_loadu_si128(at), src));
  }
#endif
  for (; i < n; ++i) out[i] = over(out[i], tint ? (*tint)(texels[i]) : texels[i]);
}

// Pixels gathered a batch at a time: reading the texels apart from blending them leaves the
// blend a plain loop over two arrays, done several pixels a step.
constexpr int kBatch = 64;

void blendRow(uint32_t* row, const uint32_t* base, size_t stride, int lo, int hi, const Walk& w,
              const Tint* tint) {
  int64_t u = w.u + w.su * lo, v = w.v + w.sv * lo;
  uint32_t texels[kBatch];
  for (int from = lo; from < hi; from += kBatch) {
    const int n = std::min(kBatch, hi - from);
    for (int i = 0; i < n; ++i, u += w.su, v += w.sv)
      texels[i] = base[size_t(v >> 16) * stride + size_t(u >> 16)];
    blendOver(row + from, texels, n, tint);
  }
}

// One row of the copy: the texels under pixels [lo, hi), stepping through the source in 16.16
// fixed point.
void drawRow(uint32_t* row, const Image& img, const TurnedCopy& c, int lo, int hi, float u0,
             float v0, float du, float dv, const Tint* tint) {
  const Walk w{fixed(u0), fixed(v0), fixed(du), fixed(dv)};
  const uint32_t* base = img.pixels.data() + size_t(c.srcY) * size_t(img.width) + size_t(c.srcX);
  const size_t stride = size_t(img.width);
  // A texel that rounding puts a hair outside the part is skipped. The pixels inside are one
  // run, as the position moves along a line: trimming its ends leaves the loop without checks.
  while (lo < hi && !w.inside(lo, c.srcW, c.srcH)) ++lo;
  while (hi > lo && !w.inside(hi - 1, c.srcW, c.srcH)) --hi;
  if (lo >= hi) return;
  // No branch on the texel's opacity: edges of turned pictures would mispredict it half the
  // time, and "over" leaves the pixel as it was for a clear texel anyway.
  if (w.su == 65536 && w.sv == 0) {
    // Upright at its own size: one source row, read straight along.
    const uint32_t* src = base + size_t(w.v >> 16) * stride + size_t((w.u + w.su * lo) >> 16);
    blendOver(row + lo, src, hi - lo, tint);
    return;
  }
  blendRow(row, base, stride, lo, hi, w, tint);
}

// Bounds of u, v, u + v and u - v: the octagon's directions.
constexpr float kAxisU[4] = {1.0f, 0.0f, 1.0f, 1.0f};
constexpr float kAxisV[4] = {0.0f, 1.0f, 1.0f, -1.0f};
// How far outside its octagon a pixel may sample and still be drawn, in texels: more than the
// float and fixed point positions of one pixel can ever differ by.
constexpr float kOctagonSlack = 0.25f;
// How much wider than exact the octagon's bounds on a row are, in pixels: far more than the
// rounding of the row-by-row bounds they replace, so no pixel those drew is left out.
constexpr double kRowMargin = 0.01;

// Whole pixels at or above x, and below x plus one, held to a row's range: anything below -2
// or beyond any row acts the same.
inline int ceilWithin(double x) {
  x = std::clamp(x, -2.0, 16777216.0);
  const int i = int(x);
  return i + int(double(i) < x);
}
inline int floorWithin(double x) {
  x = std::clamp(x, -2.0, 16777216.0);
  const int i = int(x);
  return i - int(double(i) > x);
}

// One of the octagon's bounds on the rows of a copy: the pixels i of row y whose measure
// start + y * down + i * step lies in [0, span), as two lines down the rows.
struct OctagonRows {
  bool flat = false;    // no step along a row: each row is all in or all out
  bool rising = false;  // the measure grows along a row
  double start = 0.0, down = 0.0, span = 0.0;
  double a0 = 0.0, b0 = 0.0, along = 0.0;  // where the measure is 0 and span: a0 + y * along

  static OctagonRows of(double start, double down, double step, double span) {
    OctagonRows r;
    r.start = start, r.down = down, r.span = span;
    if (step == 0.0) {
      r.flat = true;
      return r;
    }
    r.rising = step > 0.0;
    r.a0 = -start / step, r.b0 = (span - start) / step, r.along = -down / step;
    return r;
  }
  void keep(double y, float& lo, float& hi) const {
    if (flat) {
      const double m = start + y * down;
      if (m < -kRowMargin || m >= span + kRowMargin) hi = lo;
      return;
    }
    const double a = a0 + y * along, b = b0 + y * along;
    if (rising) {
      lo = std::max(lo, float(ceilWithin(a - kRowMargin)));
      hi = std::min(hi, float(ceilWithin(b + kRowMargin)));
    } else {
      lo = std::max(lo, float(floorWithin(b - kRowMargin) + 1));
      hi = std::min(hi, float(floorWithin(a + kRowMargin) + 1));
    }
  }
};

}  // namespace

Octagon octagonOf(const Image& picture) {
  Octagon o;
  for (int d = 0; d < 4; ++d) o.lo[d] = 1e30f, o.hi[d] = -1e30f;
  for (int y = 0; y < picture.height; ++y) {
    // Every direction grows with x or not at all: a row's extremes are its outermost texels.
    const uint32_t* row = picture.pixels.data() + size_t(y) * size_t(picture.width);
    int first = 0, last = picture.width - 1;
    while (first <= last && row[first] == 0) ++first;
    if (first > last) continue;
    while (row[last] == 0) --last;
    const float fy = float(y), x0 = float(first), x1 = float(last) + 1.0f;
    const float lo[4] = {x0, fy, x0 + fy, x0 - fy - 1.0f};
    const float hi[4] = {x1, fy + 1.0f, x1 + fy + 1.0f, x1 - fy};
    for (int d = 0; d < 4; ++d)
      o.lo[d] = std::min(o.lo[d], lo[d]), o.hi[d] = std::max(o.hi[d], hi[d]);
  }
  return o;
}

Image premultiplied(const Image& straight) {
  Image out(straight.width, straight.height);
  std::transform(straight.pixels.begin(), straight.pixels.end(), out.pixels.begin(),
                 [](uint32_t p) { return (p & 0xFF000000u) | scale(p & 0x00FFFFFFu, p >> 24); });
  return out;
}

Image shrunk(const Image& picture, int w, int h) {
  constexpr int kSamples = 4;  // a side: 16 samples a pixel
  Image out(std::max(1, w), std::max(1, h));
  float kx = float(picture.width) / float(out.width),
        ky = float(picture.height) / float(out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          int sx = std::min(picture.width - 1, int((float(x) + (float(i) + 0.5f) / kSamples) * kx));
          int sy =
              std::min(picture.height - 1, int((float(y) + (float(j) + 0.5f) / kSamples) * ky));
          uint32_t p = picture.at(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 255;
        }
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c)
        p |= ((sum[c] + kSamples * kSamples / 2) / (kSamples * kSamples)) << (8 * c);
      out.at(x, y) = p;
    }
  return out;
}

void drawTurnedCopy(const PixelTarget& t, const TurnedCopy& c) {
  const Image* img = c.source;
  if (!img || c.srcW <= 0 || c.srcH <= 0) return;
  // Far outside any target, or too thin to cover a pixel: nothing to draw, and the integer
  // conversions below stay in range.
  auto sane = [](float v) { return std::fabs(v) < 1e6f; };
  if (!(c.w >= 1e-3f) || !(c.h >= 1e-3f) || !sane(c.x) || !sane(c.y) || !sane(c.w) || !sane(c.h) ||
      !sane(c.pivotX) || !sane(c.pivotY) || !sane(c.degrees))
    return;
  float rad = c.degrees * 3.14159265f / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  float ku = float(c.srcW) / c.w, kv = float(c.srcH) / c.h;  // texels per target pixel
  Span s = spanOf(t, c, cs, sn);
  const Tint tint(c);
  const bool plain = (c.tintR & c.tintG & c.tintB & c.tintA) == 255;
  // Each step right moves the source position by a fixed amount; a flip mirrors it.
  const float du = (c.flipX ? -cs : cs) * ku, dv = (c.flipY ? sn : -sn) * kv;
  const float invDu = du != 0.0f ? 1.0f / du : 0.0f, invDv = dv != 0.0f ? 1.0f / dv : 0.0f;
  // The octagon's bounds, moved out by the slack, and how each of its measures steps.
  const Octagon* oct =
      c.octagon && c.srcX == 0 && c.srcY == 0 && c.srcW == img->width && c.srcH == img->height
          ? c.octagon
          : nullptr;
  // The octagon only spares the pixels whose texels are clear, so its bounds may be a little
  // wide: each is a line down the rows, worked out once for the copy, in double precision and
  // widened by kRowMargin, instead of clipped row by row.
  OctagonRows octRows[4];
  int octCount = 0;
  if (oct) {
    // The source position at the first pixel of row y, as each row works it out below.
    const double u00 = (double(c.pivotX) + (double(s.x0) + 0.5 - double(c.pivotX)) * cs +
                        (0.5 - double(c.pivotY)) * sn - double(c.x)) *
                       ku;
    const double v00 = (double(c.pivotY) - (double(s.x0) + 0.5 - double(c.pivotX)) * sn +
                        (0.5 - double(c.pivotY)) * cs - double(c.y)) *
                       kv;
    const double uDown = double(sn) * ku, vDown = double(cs) * kv;
    const double uAt0 = c.flipX ? double(c.srcW) - u00 : u00,
                 vAt0 = c.flipY ? double(c.srcH) - v00 : v00;
    const double uStep = c.flipX ? -uDown : uDown, vStep = c.flipY ? -vDown : vDown;
    for (int d = 0; d < 4; ++d) {
      if (!(oct->lo[d] <= oct->hi[d])) return;  // nothing in it to draw
      const double from = double(oct->lo[d]) - kOctagonSlack;
      const double span = double(oct->hi[d]) - double(oct->lo[d]) + 2.0 * kOctagonSlack;
      const double step = double(kAxisU[d]) * double(du) + double(kAxisV[d]) * double(dv);
      // The measure at the row's first pixel: start + y * down.
      const double start = kAxisU[d] * uAt0 + kAxisV[d] * vAt0 - from;
      const double down = kAxisU[d] * uStep + kAxisV[d] * vStep;
      octRows[octCount++] = OctagonRows::of(start, down, step, span);
    }
  }
  for (int y = s.y0; y < s.y1; ++y) {
    // Undo the turn for the first pixel centre of the row.
    float dx = float(s.x0) + 0.5f - c.pivotX, dy = float(y) + 0.5f - c.pivotY;
    float u0 = (c.pivotX + dx * cs + dy * sn - c.x) * ku;
    float v0 = (c.pivotY - dx * sn + dy * cs - c.y) * kv;
    if (c.flipX) u0 = float(c.srcW) - u0;
    if (c.flipY) v0 = float(c.srcH) - v0;
    float lo = 0.0f, hi = float(s.x1 - s.x0);
    keepInside(u0, du, invDu, float(c.srcW), lo, hi);
    keepInside(v0, dv, invDv, float(c.srcH), lo, hi);
    for (int d = 0; d < octCount; ++d) octRows[d].keep(double(y), lo, hi);
    if (lo >= hi) continue;
    drawRow(t.pixels + ptrdiff_t(y) * t.pitch + s.x0, *img, c, int(lo), int(hi), u0, v0, du, dv,
            plain ? nullptr : &tint);
  }
}

namespace {

constexpr int64_t kLeastSplitWork = 30000;

// The rows a copy may touch, from the distance of its corners to the pivot: no trigonometry,
// and never fewer rows than the copy covers. False when it is not drawn at all.
bool rowsOf(const TurnedCopy& c, int& y0, int& y1, int& width) {
  auto sane = [](float v) { return std::fabs(v) < 1e6f; };
  if (!c.source || c.srcW <= 0 || c.srcH <= 0 || !(c.w >= 1e-3f) || !(c.h >= 1e-3f) || !sane(c.x) ||
      !sane(c.y) || !sane(c.w) || !sane(c.h) || !sane(c.pivotX) || !sane(c.pivotY))
    return false;
  const float dx = std::max(std::fabs(c.x - c.pivotX), std::fabs(c.x + c.w - c.pivotX));
  const float dy = std::max(std::fabs(c.y - c.pivotY), std::fabs(c.y + c.h - c.pivotY));
  const float r = c.degrees == 0.0f ? dy : std::sqrt(dx * dx + dy * dy);
  y0 = int(std::floor(c.pivotY - r)) - 1;
  y1 = int(std::ceil(c.pivotY + r)) + 1;
  width = int(c.degrees == 0.0f ? c.w : 2.0f * r) + 1;
  return true;
}

}  // namespace

void drawTurnedCopies(const PixelTarget& t, const std::vector<TurnedCopy>& copies,
                      RowWorkers& workers) {
  const int parts = workers.parts(), rows = t.clipY1 - t.clipY0;
  if (parts == 1 || copies.size() < 2 || rows < 2 * parts) {
    for (const TurnedCopy& c : copies) drawTurnedCopy(t, c);
    return;
  }
  // The pixels each row may visit, and a little for each copy's rows besides.
  struct Rows {
    int y0, y1;
  };
  std::vector<Rows> reach(copies.size(), Rows{0, 0});
  std::vector<int64_t> work(size_t(rows) + 1, 0);
  for (size_t i = 0; i < copies.size(); ++i) {
    int y0 = 0, y1 = 0, width = 0;
    if (!rowsOf(copies[i], y0, y1, width)) continue;
    y0 = std::max(y0, t.clipY0), y1 = std::min(y1, t.clipY1);
    if (y0 >= y1) continue;
    reach[i] = {y0, y1};
    const int64_t w = std::min(width, t.clipX1 - t.clipX0) + 16;
    work[size_t(y0 - t.clipY0)] += w;
    work[size_t(y1 - t.clipY0)] -= w;
  }
  int64_t total = 0, running = 0;
  for (int y = 0; y < rows; ++y) total += (running += work[size_t(y)]);
  // Waking the workers costs about as much as drawing this many pixels.
  if (total < kLeastSplitWork) {
    for (const TurnedCopy& c : copies) drawTurnedCopy(t, c);
    return;
  }
  // Each part's first row: where the work done so far passes its share.
  std::vector<int> from(size_t(parts) + 1, t.clipY1);
  from[0] = t.clipY0;
  running = 0;
  int64_t done = 0;
  int part = 1;
  for (int y = 0; y < rows && part < parts; ++y) {
    done += (running += work[size_t(y)]);
    while (part < parts && done * parts >= total * part) from[size_t(part++)] = t.clipY0 + y + 1;
  }
  workers.run([&](int p) {
    PixelTarget band = t;
    band.clipY0 = from[size_t(p)], band.clipY1 = from[size_t(p) + 1];
    if (band.clipY0 >= band.clipY1) return;
    for (size_t i = 0; i < copies.size(); ++i)
      if (reach[i].y0 < band.clipY1 && reach[i].y1 > band.clipY0) drawTurnedCopy(band, copies[i]);
  });
}

}  // namespace nimbrel::platform
