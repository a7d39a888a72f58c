#include "platform/render/turned_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/render/row_workers.h"

namespace nimbrel::platform {
namespace {

// A 3 x 2 picture whose every texel differs, so any misplaced texel shows.
Image letters() {
  Image img(3, 2);
  const uint32_t v[6] = {0xFF100000u, 0xFF200000u, 0xFF300000u,
                         0xFF000010u, 0xFF000020u, 0xFF000030u};
  for (int i = 0; i < 6; ++i) img.pixels[size_t(i)] = v[i];
  return img;
}

struct Target {
  Image img{8, 8, 0xFF000000u};
  PixelTarget view() { return {img.pixels.data(), 8, 8, 8, 0, 0, 8, 8}; }
};

// Each case places the 3 x 2 picture at (2, 2) and says which source texel (index into
// letters(), -1 for untouched) each target pixel of rows 1..5, columns 1..5 shows.
struct Case {
  std::string name;
  float degrees;
  bool flipX, flipY;
  std::vector<std::string> rows;  // digits are source indices, '.' untouched
};

TEST(TurnedCopy, PutsEveryTexelWhereTheTurnOrFlipTakesIt) {
  const std::vector<Case> cases = {
      {"upright", 0.0f, false, false, {".....", ".012.", ".345.", ".....", "....."}},
      {"flipped across", 0.0f, true, false, {".....", ".210.", ".543.", ".....", "....."}},
      {"flipped over", 0.0f, false, true, {".....", ".345.", ".012.", ".....", "....."}},
      {"half turn", 180.0f, false, false, {".....", "543..", "210..", ".....", "....."}},
      // Turns are about (3, 3); a quarter turn clockwise stands the left column on top.
      {"quarter turn", 90.0f, false, false, {".....", ".30..", ".41..", ".52..", "....."}},
  };
  Image src = letters();
  for (const Case& c : cases) {
    Target t;
    TurnedCopy copy;
    copy.source = &src;
    copy.srcW = 3, copy.srcH = 2;
    copy.x = 2.0f, copy.y = 2.0f, copy.w = 3.0f, copy.h = 2.0f;
    copy.pivotX = 3.0f, copy.pivotY = 3.0f;
    copy.degrees = c.degrees, copy.flipX = c.flipX, copy.flipY = c.flipY;
    drawTurnedCopy(t.view(), copy);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        char want = c.rows[size_t(y)][size_t(x)];
        uint32_t expected = want == '.' ? 0xFF000000u : src.pixels[size_t(want - '0')];
        EXPECT_EQ(t.img.at(x + 1, y + 1), expected) << c.name << " at " << x + 1 << "," << y + 1;
      }
  }
}

TEST(TurnedCopy, ScalesBlendsTintsAndKeepsToTheClip) {
  Image src(2, 2, premultiplied(Image(1, 1, 0x80FF0000u)).pixels[0]);  // half-clear red
  Target t;
  TurnedCopy copy;
  copy.source = &src;
  copy.srcW = 2, copy.srcH = 2;
  copy.x = 0.0f, copy.y = 0.0f, copy.w = 8.0f, copy.h = 8.0f;  // four times as large
  copy.pivotX = 4.0f, copy.pivotY = 4.0f;
  PixelTarget view = t.view();
  view.clipX1 = 6;  // columns 6 and 7 stay as they were
  drawTurnedCopy(view, copy);
  // Half red over opaque black, as SDL's blend gives: about 0x80 red, alpha stays full.
  EXPECT_EQ(t.img.at(0, 0), 0xFF800000u);
  EXPECT_EQ(t.img.at(5, 7), 0xFF800000u);
  EXPECT_EQ(t.img.at(6, 0), 0xFF000000u);
  EXPECT_EQ(t.img.at(7, 7), 0xFF000000u);

  // A tint halves the opacity once more and takes away all green and blue.
  Image white(1, 1, 0xFFFFFFFFu);
  Target u;
  copy.source = &white;
  copy.srcW = 1, copy.srcH = 1;
  copy.tintR = 255, copy.tintG = 0, copy.tintB = 0, copy.tintA = 128;
  drawTurnedCopy(u.view(), copy);
  EXPECT_EQ(u.img.at(3, 3), 0xFF800000u);
}

// Every pixel of a long row, many of them a step at a time and the rest one by one, gets
// round(dst * (255 - alpha) / 255) + texel in each channel, after the tint's round(c * k / 255).
TEST(TurnedCopy, BlendsEveryPixelOfALongRowWithTheSameRoundedSums) {
  constexpr int kWide = 37;
  Image src(kWide, 1);
  for (int x = 0; x < kWide; ++x) {
    const uint32_t a = uint32_t(x * 7 % 256), c = a * uint32_t(x % 5) / 4;  // premultiplied
    src.pixels[size_t(x)] = a << 24 | c << 16 | (a - c) << 8 | a / 2;
  }
  auto round255 = [](uint32_t a, uint32_t b) { return uint32_t(std::lround(a * b / 255.0)); };
  struct Case {
    std::string name;
    float degrees;  // a turn reads texels one by one, upright along the row
    uint8_t r, g, b, a;
  };
  const std::vector<Case> cases = {{"upright", 0.0f, 255, 255, 255, 255},
                                   {"upright, tinted", 0.0f, 200, 90, 255, 170},
                                   {"half turn", 180.0f, 255, 255, 255, 255},
                                   {"half turn, tinted", 180.0f, 30, 255, 140, 220}};
  for (const Case& c : cases) {
    Image dst(kWide, 1);
    for (int x = 0; x < kWide; ++x) dst.pixels[size_t(x)] = uint32_t(x) * 0x9E3779B1u | 0xFF000000u;
    const Image before = dst;
    TurnedCopy copy;
    copy.source = &src;
    copy.srcW = kWide, copy.srcH = 1;
    copy.w = float(kWide), copy.h = 1.0f;
    copy.pivotX = float(kWide) * 0.5f, copy.pivotY = 0.5f;
    copy.degrees = c.degrees;
    copy.tintR = c.r, copy.tintG = c.g, copy.tintB = c.b, copy.tintA = c.a;
    drawTurnedCopy({dst.pixels.data(), kWide, 1, kWide, 0, 0, kWide, 1}, copy);
    const uint32_t k[4] = {round255(c.b, c.a), round255(c.g, c.a), round255(c.r, c.a), c.a};
    for (int x = 0; x < kWide; ++x) {
      const uint32_t texel = src.pixels[size_t(c.degrees == 0.0f ? x : kWide - 1 - x)];
      uint32_t tinted = 0;
      for (int ch = 0; ch < 4; ++ch)
        tinted |= round255((texel >> (8 * ch)) & 255, k[ch]) << (8 * ch);
      uint32_t want = 0;
      for (int ch = 0; ch < 4; ++ch) {
        const uint32_t d = (before.pixels[size_t(x)] >> (8 * ch)) & 255;
        want |= (((tinted >> (8 * ch)) & 255) + round255(d, 255 - (tinted >> 24))) << (8 * ch);
      }
      EXPECT_EQ(dst.pixels[size_t(x)], want) << c.name << " at " << x;
    }
  }
}

TEST(TurnedCopy, DrawsNothingForRectanglesOutOfAllReason) {
  struct Case {
    std::string name;
    float x, w, pivotX;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"no width", 2.0f, 0.0f, 3.0f},    {"negative width", 2.0f, -3.0f, 3.0f},
      {"far away", 1e20f, 3.0f, 1e20f},  {"infinite", inf, 3.0f, 3.0f},
      {"not a number", nan, 3.0f, 3.0f}, {"infinitely wide", 2.0f, inf, 3.0f},
  };
  Image src = letters();
  for (const Case& c : cases) {
    Target t;
    TurnedCopy copy;
    copy.source = &src;
    copy.srcW = 3, copy.srcH = 2;
    copy.x = c.x, copy.y = 2.0f, copy.w = c.w, copy.h = 2.0f;
    copy.pivotX = c.pivotX, copy.pivotY = 3.0f;
    copy.degrees = 30.0f;
    drawTurnedCopy(t.view(), copy);
    EXPECT_EQ(t.img.pixels, Target().img.pixels) << c.name;
  }
}

TEST(TurnedCopy, OctagonBoundsTheTexelsThatAreNotClear) {
  // Visible texels at (2, 1), (4, 2) and (1, 3) of a 6 x 5 picture, one of them barely.
  Image img(6, 5);
  img.at(2, 1) = 0xFF102030u;
  img.at(4, 2) = 0x01010101u;
  img.at(1, 3) = 0x80404040u;
  Octagon o = octagonOf(img);
  const float lo[4] = {1.0f, 1.0f, 3.0f, -3.0f};  // x, y, x + y, x - y over texel corners
  const float hi[4] = {5.0f, 4.0f, 8.0f, 3.0f};
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(o.lo[d], lo[d]) << "direction " << d;
    EXPECT_EQ(o.hi[d], hi[d]) << "direction " << d;
  }
  Octagon none = octagonOf(Image(3, 3));
  EXPECT_GT(none.lo[0], none.hi[0]);
}

// A lopsided ring of texels, some of them half clear, in a clear border of uneven width.
Image ring() {
  Image img(23, 17);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float dx = float(x) - 13.0f, dy = float(y) - 7.0f, d = dx * dx + dy * dy;
      if (d < 40.0f && d > 9.0f) img.at(x, y) = d < 20.0f ? 0xFFE0A040u : 0x80402010u;
    }
  return img;
}

TEST(TurnedCopy, TheOctagonChangesNoPixelOfAnyCopy) {
  const Image src = ring();
  const Octagon octagon = octagonOf(src);
  struct Case {
    float degrees, scale;
    bool flipX, flipY;
    uint8_t tintA;
  };
  std::vector<Case> cases;
  for (float degrees : {0.0f, 7.0f, 45.0f, 90.0f, 133.0f, 200.0f, 315.5f})
    for (float scale : {0.6f, 1.0f, 2.3f})
      cases.push_back({degrees, scale, cases.size() % 2 == 1, cases.size() % 3 == 1,
                       uint8_t(cases.size() % 4 == 0 ? 150 : 255)});
  for (const Case& c : cases) {
    Image with(64, 64), without(64, 64);
    for (size_t i = 0; i < with.pixels.size(); ++i)
      with.pixels[i] = without.pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    TurnedCopy copy;
    copy.source = &src;
    copy.srcW = src.width, copy.srcH = src.height;
    copy.w = float(src.width) * c.scale, copy.h = float(src.height) * c.scale;
    copy.x = 32.3f - copy.w * 0.5f, copy.y = 31.6f - copy.h * 0.5f;
    copy.pivotX = 32.3f, copy.pivotY = 31.6f;
    copy.degrees = c.degrees, copy.flipX = c.flipX, copy.flipY = c.flipY;
    copy.tintG = 200, copy.tintA = c.tintA;
    drawTurnedCopy({without.pixels.data(), 64, 64, 64, 0, 0, 64, 64}, copy);
    copy.octagon = &octagon;
    drawTurnedCopy({with.pixels.data(), 64, 64, 64, 0, 0, 64, 64}, copy);
    EXPECT_EQ(with.pixels, without.pixels)
        << c.degrees << " degrees at " << c.scale << (c.flipX ? ", flipped across" : "")
        << (c.flipY ? ", flipped over" : "");
    EXPECT_NE(with.pixels, Image(64, 64).pixels);
  }

  // An octagon that leaves out visible texels keeps them from being drawn: the copy reads it.
  Image solid(4, 4, 0xFFFFFFFFu);
  Octagon centre;
  for (int d = 0; d < 4; ++d) centre.lo[d] = 1.0f, centre.hi[d] = 2.0f;
  centre.lo[3] = -0.5f, centre.hi[3] = 0.5f;  // x - y
  centre.lo[2] = 2.5f, centre.hi[2] = 3.5f;   // x + y
  Target t;
  TurnedCopy copy;
  copy.source = &solid;
  copy.srcW = 4, copy.srcH = 4;
  copy.x = 2.0f, copy.y = 2.0f, copy.w = 4.0f, copy.h = 4.0f;
  copy.pivotX = 4.0f, copy.pivotY = 4.0f;
  copy.octagon = &centre;
  drawTurnedCopy(t.view(), copy);
  EXPECT_EQ(t.img.at(3, 3), 0xFFFFFFFFu);  // texel (1, 1)
  EXPECT_EQ(t.img.at(2, 2), 0xFF000000u);
  EXPECT_EQ(t.img.at(5, 5), 0xFF000000u);
  // A part of the picture is not what its octagon describes: it is drawn whole.
  Target u;
  copy.srcW = 3;
  drawTurnedCopy(u.view(), copy);
  EXPECT_EQ(u.img.at(2, 2), 0xFFFFFFFFu);
}

// Hundreds of overlapping copies, turned, scaled, flipped, tinted, some half off the target or
// clipped away, drawn with the rows split over any number of parts: the same pixels, byte for
// byte, as drawn one by one.
TEST(TurnedCopies, AreTheSamePixelsSplitOverAnyNumberOfParts) {
  const Image src = ring();
  const Octagon octagon = octagonOf(src);
  Image noise(13, 7);
  for (size_t i = 0; i < noise.pixels.size(); ++i)
    noise.pixels[i] = premultiplied(Image(1, 1, uint32_t(i * 2246822519u + 97u))).pixels[0];
  const int w = 150, h = 230;
  std::vector<TurnedCopy> copies;
  uint32_t seed = 7;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 400; ++i) {
    TurnedCopy c;
    const bool ringed = i % 3 != 0;
    c.source = ringed ? &src : &noise;
    c.octagon = ringed ? &octagon : nullptr;
    c.srcW = c.source->width, c.srcH = c.source->height;
    const float scale = next(0.3f, 3.0f);
    c.w = float(c.srcW) * scale, c.h = float(c.srcH) * scale;
    // Rows crowd at the top, as enemies do: the split must follow the work, not the rows.
    const float cx = next(-20.0f, float(w) + 20.0f), cy = next(-20.0f, float(h) * 0.4f);
    c.x = cx - c.w * 0.5f, c.y = (i % 5 == 0 ? next(0.0f, float(h)) : cy) - c.h * 0.5f;
    c.pivotX = cx, c.pivotY = c.y + c.h * 0.5f;
    c.degrees = i % 4 == 0 ? 0.0f : next(0.0f, 360.0f);
    c.flipX = i % 7 == 0, c.flipY = i % 11 == 0;
    c.tintR = uint8_t(next(0.0f, 255.0f)), c.tintA = uint8_t(i % 2 ? 255 : next(0.0f, 255.0f));
    copies.push_back(c);
  }
  Image background(w, h);
  for (size_t i = 0; i < background.pixels.size(); ++i)
    background.pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  auto drawn = [&](int parts) {
    Image img = background;
    const PixelTarget t{img.pixels.data(), w, h, w, 3, 5, w - 4, h - 6};
    if (parts == 0) {
      for (const TurnedCopy& c : copies) drawTurnedCopy(t, c);
    } else {
      RowWorkers workers(parts);
      EXPECT_EQ(workers.parts(), parts);
      drawTurnedCopies(t, copies, workers);
    }
    return img;
  };
  const Image one = drawn(0);
  size_t touched = 0;
  for (size_t i = 0; i < one.pixels.size(); ++i) touched += one.pixels[i] != background.pixels[i];
  EXPECT_GT(touched, one.pixels.size() / 2) << "the copies cover most of the target";
  for (int parts : {1, 2, 3, 4, 7, 16}) {
    const Image split = drawn(parts);
    size_t differ = 0;
    for (size_t i = 0; i < one.pixels.size(); ++i) differ += one.pixels[i] != split.pixels[i];
    EXPECT_EQ(differ, 0u) << parts << " parts";
  }
}

TEST(TurnedCopy, PremultipliesEachColourByItsOpacity) {
  Image straight(3, 1);
  straight.pixels = {0xFFFF8040u, 0x80FF8040u, 0x00FFFFFFu};
  Image pm = premultiplied(straight);
  EXPECT_EQ(pm.pixels[0], 0xFFFF8040u);
  EXPECT_EQ(pm.pixels[1], 0x80804020u);
  EXPECT_EQ(pm.pixels[2], 0x00000000u);
}

TEST(TurnedCopy, ShrinkingAveragesWhatEachPixelCovers) {
  // A 4 x 2 picture: white and clear halves on the left, solid red on the right.
  Image img(4, 2);
  img.pixels = {0xFFFFFFFFu, 0x00000000u, 0xFFFF0000u, 0xFFFF0000u,
                0x00000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFFFF0000u};
  Image small = shrunk(img, 2, 1);
  ASSERT_EQ(small.width, 2);
  ASSERT_EQ(small.height, 1);
  EXPECT_EQ(small.pixels[0], 0x80808080u);  // half covered, premultiplied white
  EXPECT_EQ(small.pixels[1], 0xFFFF0000u);  // solid stays solid
}

}  // namespace
}  // namespace nimbrel::platform
