#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/backend/headless_backend.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"

namespace nimbrel::platform {
namespace {

struct Rgb {
  int r, g, b;
};
Rgb rgb(const Image& img, int x, int y) {
  uint32_t p = img.at(x, y);
  return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}
bool near(Rgb a, Rgb b, int tolerance = 14) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

const Color kClear = Color::rgba8(0, 0, 0);
const Color kTop = Color::rgba8(220, 60, 40);
const Color kBottom = Color::rgba8(30, 40, 200);

// A world of a camera, a sky that just covers the play field, and whatever a test adds.
class FieldScene {
 public:
  FieldScene(int width, int height) : scene(Services{}), backend(options(width, height)) {
    GameObject* cam = scene.createObject("camera");
    cam->setLocalPosition({0.0f, 0.0f, -10.0f});
    camera = cam->addComponent<Camera>();
    camera->orthographicSize = 5.0f;
    camera->backgroundColor = kClear;
    backend.step(scene);
  }
  static RunOptions options(int width, int height) {
    RunOptions o;
    o.width = width;
    o.height = height;
    return o;
  }
  SpriteRenderer* sprite(SpritePtr s, Vec3 at, Color tint) {
    auto* r = scene.createObject("sprite")->addComponent<SpriteRenderer>();
    r->gameObject().setLocalPosition(at);
    r->sprite = std::move(s);
    r->color = tint;
    return r;
  }
  void sky() {
    auto* bg = sprite(nullptr, {}, Color{});
    bg->sortingOrder = -100;
    float h = camera->viewHeight();
    float w = h * float(scene.screenWidth()) / float(scene.screenHeight());
    bg->gameObject().setLocalScale({w, h, 1.0f});
    bg->material = Material::make("sky", Material::Kind::Gradient);
    bg->material->setColor("_ColorTop", kTop);
    bg->material->setColor("_ColorBot", kBottom);
  }
  // A plain image over the whole canvas, as an overlay dims the game behind it.
  UIImage* dim(Color c) {
    GameObject* canvas = scene.createObject("overlay");
    canvas->addComponent<Canvas>();
    GameObject* o = scene.createObject("dim", canvas);
    o->addComponent<RectTransform>()->set({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    auto* img = o->addComponent<UIImage>();
    img->color = c;
    return img;
  }
  Image picture() { return backend.capture(scene); }

  Scene scene;
  HeadlessBackend backend;
  Camera* camera = nullptr;
};

struct Shape {
  int width, height;
  // Where the field ends and the sky beyond it begins, in output pixels.
  int fieldX0, fieldX1, fieldY0, fieldY1;
};

class PlayField : public ::testing::TestWithParam<Shape> {};

// A window of another shape shows the field whole and centred, and the sky goes on beyond it:
// never the bare clear colour.
TEST_P(PlayField, IsCentredWithTheSkyAroundIt) {
  const Shape s = GetParam();
  FieldScene f(s.width, s.height);
  f.sky();
  f.sprite(Sprite::make("dot", Image(8, 8, Image::pack(Color::rgba8(0, 255, 0)))), {}, Color{});
  const Image img = f.picture();
  ASSERT_EQ(img.width, s.width);
  EXPECT_TRUE(near(rgb(img, s.width / 2, s.height / 2), {0, 255, 0})) << "the world's centre";
  const int midY = (s.fieldY0 + s.fieldY1) / 2;
  const Rgb gradientMid{125, 50, 120};
  for (int x : {2, s.fieldX0 / 2, s.width - 3, (s.fieldX1 + s.width) / 2})
    EXPECT_TRUE(near(rgb(img, x, midY), gradientMid, 24)) << "beside the field at x " << x;
  for (int y : {2, s.fieldY0 / 2})
    EXPECT_TRUE(near(rgb(img, s.width / 2, y), {220, 60, 40})) << "above the field at y " << y;
  for (int y : {s.height - 3})
    EXPECT_TRUE(near(rgb(img, s.width / 2, y), {30, 40, 200})) << "below the field at y " << y;
}

// Across the field each row of the sky is one colour, and down it the colour steps evenly from
// the top one to the bottom one: no row left out, none out of order, no column unpainted.
TEST_P(PlayField, TheSkyIsOneColourARowAndStepsEvenlyDown) {
  const Shape s = GetParam();
  FieldScene f(s.width, s.height);
  f.sky();
  const Image img = f.picture();
  ASSERT_EQ(img.height, s.height);
  const int x0 = s.fieldX0 + 2, x1 = s.fieldX1 - 3, y0 = s.fieldY0 + 2, y1 = s.fieldY1 - 3;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x)
      if (img.at(x, y) != img.at(x0, y)) {
        ADD_FAILURE() << "row " << y << " changes colour at x " << x;
        break;
      }
    // Red falls and blue grows by about the same share of the way each row.
    const float share = (float(y) + 0.5f - float(s.fieldY0)) / float(s.fieldY1 - s.fieldY0);
    const Rgb want{int(std::lround(220.0f - 190.0f * share)),
                   int(std::lround(60.0f - 20.0f * share)),
                   int(std::lround(40.0f + 160.0f * share))};
    EXPECT_TRUE(near(rgb(img, x0, y), want, 2)) << "row " << y;
    if (y > y0) {
      EXPECT_LE(rgb(img, x0, y).r, rgb(img, x0, y - 1).r) << "row " << y;
      EXPECT_GE(rgb(img, x0, y).b, rgb(img, x0, y - 1).b) << "row " << y;
    }
  }
}

// The pixels beyond the field that are not the colour its sky has at their row, listed.
std::string offTheFieldsGradient(const Image& img, const Shape& s, Rgb top, Rgb bottom) {
  const float span = float(s.fieldY1 - s.fieldY0);
  std::string wrong;
  int count = 0;
  for (int y = 0; y < s.height; ++y) {
    const float share = std::clamp((float(y) + 0.5f - float(s.fieldY0)) / span, 0.0f, 1.0f);
    auto mix = [share](int a, int b) { return int(std::lround(float(a) + float(b - a) * share)); };
    const Rgb want{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
    const bool inRows = y >= s.fieldY0 + 2 && y < s.fieldY1 - 2;
    for (int x = 0; x < s.width; ++x) {
      const bool inColumns = x >= s.fieldX0 + 2 && x < s.fieldX1 - 2;
      if (inRows && inColumns) continue;  // the field's own sky: checked above
      const Rgb c = rgb(img, x, y);
      if (!near(c, want, 2) && ++count <= 5)
        wrong += " " + std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(c.r) +
                 "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }
  }
  return count ? std::to_string(count) + " pixels, as" + wrong : "";
}

// Beyond the field the sky goes on as the field's own gradient would, row by row: its end
// colours past its ends, and in between the colour the field shows at that height. Frame
// after frame the same, and it follows the sky's colours when they change.
TEST_P(PlayField, BeyondTheFieldEachRowGoesOnWithTheFieldsGradient) {
  const Shape s = GetParam();
  FieldScene f(s.width, s.height);
  f.sky();
  const Image first = f.picture();
  ASSERT_EQ(first.height, s.height);
  EXPECT_EQ(offTheFieldsGradient(first, s, {220, 60, 40}, {30, 40, 200}), "");
  const Image second = f.picture();
  EXPECT_TRUE(second.pixels == first.pixels) << "the next frame differs";
  auto* sky = f.scene.findObjectOfType<SpriteRenderer>();
  sky->material->setColor("_ColorTop", Color::rgba8(10, 200, 90));
  f.picture();
  EXPECT_EQ(offTheFieldsGradient(f.picture(), s, {10, 200, 90}, {30, 40, 200}), "");
}

// An overlay's dim over the whole field darkens the sky beyond it as well: a dimmed game in a
// wide or tall window is dimmed to the window's edges.
TEST_P(PlayField, AFullScreenDimCoversTheWindowBeyondTheField) {
  const Shape s = GetParam();
  FieldScene f(s.width, s.height);
  f.sky();
  const Image bright = f.picture();
  f.dim(Color{0.0f, 0.0f, 0.0f, 0.5f});
  const Image dimmed = f.picture();
  const int midX = s.width / 2, midY = (s.fieldY0 + s.fieldY1) / 2;
  for (auto [x, y] : {std::pair{1, midY}, std::pair{s.width - 2, midY}, std::pair{midX, 1},
                      std::pair{midX, s.height - 2}, std::pair{midX, midY}}) {
    const Rgb was = rgb(bright, x, y), now = rgb(dimmed, x, y);
    EXPECT_TRUE(near(now, {was.r / 2, was.g / 2, was.b / 2}, 2))
        << "at " << x << "," << y << ": " << now.r << "," << now.g << "," << now.b << " over "
        << was.r << "," << was.g << "," << was.b;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, PlayField,
                         ::testing::Values(Shape{1280, 720, 437, 843, 0, 720},
                                           Shape{540, 700, 73, 467, 0, 700},
                                           Shape{400, 1400, 0, 400, 211, 1189},
                                           Shape{1080, 3000, 0, 1080, 180, 2820},
                                           Shape{2560, 1440, 875, 1685, 0, 1440}));

TEST(PlayField, FillsAWindowOfAPhonesShape) {
  FieldScene f(1080, 2160);
  EXPECT_EQ(f.scene.screenWidth(), 540);
  EXPECT_EQ(f.scene.screenHeight(), 1080);
}

struct FlashCase {
  float amount;
  Rgb seen;
};

class HitFlash : public ::testing::TestWithParam<FlashCase> {};

// A full flash is a white silhouette; a partial one lightens the picture, which still shows.
TEST_P(HitFlash, LightensThePictureByItsAmount) {
  FieldScene f(540, 960);
  auto* r = f.sprite(Sprite::make("red", Image(40, 40, Image::pack(Color::rgba8(200, 0, 0)))), {},
                     Color{});
  r->material = Material::make("hit", Material::Kind::Flash);
  r->material->flashAmount = GetParam().amount;
  const Image img = f.picture();
  const Rgb c = rgb(img, 270, 480);
  EXPECT_TRUE(near(c, GetParam().seen)) << c.r << "," << c.g << "," << c.b;
}

INSTANTIATE_TEST_SUITE_P(Amounts, HitFlash,
                         ::testing::Values(FlashCase{1.0f, {255, 255, 255}},
                                           FlashCase{0.5f, {228, 128, 128}},
                                           FlashCase{0.0f, {200, 0, 0}}));

class LabelEdge : public ::testing::TestWithParam<float> {};

// A hit-point label over a white enemy: with an edge its letters are ringed dark, so they read
// over anything; without one nothing dark is drawn.
TEST_P(LabelEdge, RingsTheLettersDarkOnlyWhenAsked) {
  FieldScene f(540, 960);
  f.sprite(Sprite::make("white", Image(200, 100, Image::pack(Color::rgba8(255, 255, 255)))), {},
           Color{});
  auto* label = f.scene.createObject("hp")->addComponent<TextMesh>();
  label->text = "20";
  label->characterSize = 0.6f;
  label->color = Color::rgba8(255, 255, 255);
  label->sortingOrder = 20;
  label->outline = GetParam();
  const Image img = f.picture();
  int dark = 0;
  for (int y = 440; y < 520; ++y)
    for (int x = 200; x < 340; ++x)
      if (rgb(img, x, y).r < 80) ++dark;
  if (GetParam() > 0.0f)
    EXPECT_GT(dark, 150);
  else
    EXPECT_EQ(dark, 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, LabelEdge, ::testing::Values(0.0f, 0.09f, 0.15f));

}  // namespace
}  // namespace nimbrel::platform
