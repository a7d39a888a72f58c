#include "art/app_icon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "art/hero_skins.h"
#include "hero/background.h"

namespace nimbrel {
namespace {

using platform::Color;
using platform::Image;

int channel(uint32_t p, int shift) {
  return int((p >> shift) & 255u);
}

// The picture shrunk by a whole factor, each pixel the mean of its block (premultiplied).
Image shrunk(const Image& im, int factor) {
  Image out(im.width / factor, im.height / factor);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int v = 0; v < factor; ++v) {
        for (int u = 0; u < factor; ++u) {
          uint32_t p = im.at(x * factor + u, y * factor + v);
          double a = channel(p, 24) / 255.0;
          sum[0] += a;
          for (int c = 0; c < 3; ++c) sum[c + 1] += a * channel(p, 16 - 8 * c) / 255.0;
        }
      }
      double a = sum[0] / (factor * factor);
      if (a <= 0.0) continue;
      out.at(x, y) = Image::pack(
          {float(sum[1] / sum[0]), float(sum[2] / sum[0]), float(sum[3] / sum[0]), float(a)});
    }
  }
  return out;
}

// The largest difference of premultiplied channels over the pictures' pixels, on average.
double meanDifference(const Image& a, const Image& b) {
  double total = 0.0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    uint32_t p = a.pixels[i], q = b.pixels[i];
    int ap = channel(p, 24), aq = channel(q, 24), worst = std::abs(ap - aq);
    for (int shift = 0; shift < 24; shift += 8)
      worst =
          std::max(worst, std::abs(channel(p, shift) * ap / 255 - channel(q, shift) * aq / 255));
    total += worst;
  }
  return total / double(a.pixels.size());
}

TEST(AppIcon, EverySizeIsTheShipOnTheSkyInARoundedSquare) {
  const Background::ColorPair& sky = Background::colors[0];
  for (int px : kAppIconSizes) {
    SCOPED_TRACE("size " + std::to_string(px));
    const Image icon = appIcon(px);
    ASSERT_EQ(icon.width, px);
    ASSERT_EQ(icon.height, px);
    // The corners are cut round; the middle of the left edge is the sky, opaque.
    EXPECT_EQ(channel(icon.at(0, 0), 24), 0);
    EXPECT_EQ(channel(icon.at(px - 1, px - 1), 24), 0);
    const uint32_t edge = icon.at(px / 10, px / 2);
    EXPECT_EQ(channel(edge, 24), 255);
    EXPECT_GT(channel(edge, 0), channel(edge, 16) + 40) << "the sky is blue";
    EXPECT_LE(std::abs(channel(edge, 0) - (sky.top[2] + sky.bot[2]) / 2), 40);
    // The ship's canopy sits in the middle.
    const Image ship = content::heroSkinPicture(0, px);
    const uint32_t centre = icon.at(px / 2, px / 2);
    EXPECT_EQ(channel(centre, 24), 255);
    EXPECT_LE(std::abs(channel(centre, 0) - channel(ship.at(px / 2, px / 2), 0)), 60);
  }
}

TEST(AppIcon, IsOneDesignAtEverySize) {
  // Painted four times as large and shrunk back, the icon is the small one but for the
  // anti-aliasing: its lines and bevels grew with it.
  for (int px : {32, 128}) {
    SCOPED_TRACE("size " + std::to_string(px));
    EXPECT_LT(meanDifference(shrunk(appIcon(px * 4), 4), appIcon(px)), 4.0);
  }
}

TEST(HeroSkins, ThePictureAtTheSpritesSizeIsTheSprite) {
  const std::vector<platform::SpritePtr> skins = content::heroSkins();
  for (int i : {0, 17, content::kHeroSkinCount - 1})
    EXPECT_EQ(content::heroSkinPicture(i, content::kHeroSkinPx).pixels,
              skins[size_t(i)]->image()->pixels)
        << "skin " << i;
}

}  // namespace
}  // namespace nimbrel
