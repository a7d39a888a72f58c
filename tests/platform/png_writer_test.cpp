#include "platform/png_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/renderer.h"
#include "support/temp_dir.h"

namespace nimbrel::platform {
namespace {

// Pictures that take each path of the encoder: long runs (longer than one match), rows that
// repeat the one above, noise that matches nothing, and a mix of them.
struct Case {
  std::string name;
  int w, h;
  uint32_t (*pixel)(int x, int y);
};

uint32_t noise(int x, int y) {
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
  v ^= v >> 13;
  return v * 2246822519u;
}

const std::vector<Case> kCases = {
    {"one colour", 300, 7, [](int, int) { return 0xFF204060u; }},
    {"one pixel", 1, 1, [](int, int) { return 0x80FF0000u; }},
    {"one column", 1, 40, [](int, int y) { return 0xFF000000u | uint32_t(y * 5); }},
    {"stripes down", 97, 30, [](int x, int) { return noise(x, 0); }},
    {"rows of one colour", 640, 9, [](int, int y) { return noise(0, y); }},
    {"noise", 61, 33, noise},
    {"blocks in noise", 200, 50,
     [](int x, int y) { return (x / 20 + y / 10) % 3 == 0 ? noise(x, y) : 0xFFFFFFFFu; }},
};

TEST(PngWriter, AnyDecoderReadsBackEveryPixel) {
  testing::TempDir folder;
  for (const Case& c : kCases)
    for (bool alpha : {false, true}) {
      Image img(c.w, c.h);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) img.at(x, y) = c.pixel(x, y);
      const std::string path = folder.file(std::to_string(alpha) + ".png");
      ASSERT_TRUE(PngWriter::save(img.pixels.data(), c.w, c.h, c.w, alpha, path)) << c.name;
      Image back = Renderer::loadPng(path);
      ASSERT_EQ(back.width, c.w) << c.name;
      ASSERT_EQ(back.height, c.h) << c.name;
      Image want = img;
      if (!alpha)
        for (auto& p : want.pixels) p |= 0xFF000000u;
      EXPECT_EQ(back.pixels, want.pixels) << c.name << (alpha ? " with alpha" : "");
    }
}

TEST(PngWriter, ReadsRowsAPitchApartAndShrinksWhatRepeats) {
  // A 3 x 2 picture inside rows 5 pixels long: what lies beyond its width is not written.
  std::vector<uint32_t> rows = {0xFF010203u, 0xFF040506u, 0xFF070809u, 1u, 2u,
                                0xFF0A0B0Cu, 0xFF0D0E0Fu, 0xFF101112u, 3u, 4u};
  testing::TempDir folder;
  const std::string path = folder.file("pitch.png");
  ASSERT_TRUE(PngWriter::save(rows.data(), 3, 2, 5, false, path));
  Image back = Renderer::loadPng(path);
  EXPECT_EQ(back.pixels, (std::vector<uint32_t>{0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu,
                                                0xFF0D0E0Fu, 0xFF101112u}));

  // A frame of one colour takes a hundredth of the megabyte and a half of its pixels.
  Image flat(540, 960, 0xFF112233u);
  EXPECT_LT(PngWriter::encode(flat.pixels.data(), 540, 960, 540, false).size(), 16000u);
  EXPECT_FALSE(
      PngWriter::save(flat.pixels.data(), 540, 960, 540, false, folder.file("no/such/folder.png")));
}

}  // namespace
}  // namespace nimbrel::platform
