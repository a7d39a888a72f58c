/*
 * Builds small scenes, draws them through a headless backend and compares pixels of the captured
 * image with the expected colours. The fixture holds the scene, the backend and a camera; its
 * helpers add objects to the scene and hand back the component or object, so a test can adjust it
 * before capturing. Expected places in the world go through px and py, which hold only for the
 * fixture's own camera position and size, and the colours found there go through rgb and near.
 * Text is checked by counting bright pixels instead of sampling single ones. The last test uses no
 * fixture: it runs the backend for a few frames and reads back the saved PNG.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "platform/backend/headless_backend.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/ui.h"
#include "support/temp_dir.h"

namespace nimbrel::platform {
namespace {

// The screen is 540 x 960 logical pixels drawn 1:1; the camera's view is 10 units high, so a
// world unit is 96 pixels and the world origin sits at pixel (270, 480).
constexpr float kPpu = 96.0f;
// World x to pixel column, for a camera at x 0: -1.5 gives 270 - 144 = 126.
int px(float worldX) {
  return int(std::lround(270.0f + worldX * kPpu));
}
// World y points up and pixel rows count down, hence the minus: 3.5 gives 480 - 336 = 144.
int py(float worldY) {
  return int(std::lround(480.0f - worldY * kPpu));
}

struct Rgb {
  int r, g, b;
};
// Red, green and blue sit in bits 16, 8 and 0 of the pixel; the top byte, alpha, is dropped, so no
// check made through this sees it.
Rgb rgb(const Image& img, int x, int y) {
  uint32_t p = img.at(x, y);
  return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}
// All three channels must lie within the tolerance, the limit included: at 12, a red of 243 still
// matches 255 and 242 does not.
bool near(Rgb a, Rgb b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
std::string str(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

SpritePtr solid(int w, int h, Color c, const std::string& name = "solid") {
  return Sprite::make(name, Image(w, h, Image::pack(c)));
}

SpritePtr disc(int d, Color c) {
  Image img(d, d);
  float r = d * 0.5f;
  // Distances are taken from pixel centres, hence the 0.5. With d = 60 the corner pixel is about
  // 41.7 from the middle, past the radius of 30, and keeps what the new image held.
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x)
      if (std::hypot(x + 0.5f - r, y + 0.5f - r) <= r) img.at(x, y) = Image::pack(c);
  return Sprite::make("disc", std::move(img));
}

// Left half orange, right half purple: a fill that scales instead of clipping shows purple.
SpritePtr halves() {
  Image img(100, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 100; ++x)
      img.at(x, y) = Image::pack(x < 50 ? Color::rgba8(255, 140, 0) : Color::rgba8(140, 0, 200));
  return Sprite::make("halves", std::move(img));
}

// The two ends differ by 190 in red and 160 in blue, which leaves room for the margins of 120 and
// 100 that the demo test asks for.
const Color kTop = Color::rgba8(220, 60, 40);
const Color kBottom = Color::rgba8(30, 40, 200);

// GoogleTest makes a new fixture for each test, so no object carries over from one test to the
// next.
class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : scene(Services{}), backend(RunOptions{}) {
    GameObject* cam = scene.createObject("camera");
    cam->setLocalPosition({0.0f, 0.0f, -10.0f});
    camera = cam->addComponent<Camera>();
    // Half the view's height in world units: 960 pixels over 2 * 5 units gives the 96 of kPpu.
    // Change one and the other must follow, or px and py point at the wrong pixels.
    camera->orthographicSize = 5.0f;
  }

  // The sprite may be null, as for the sky. The renderer is returned so that callers can still set
  // a material or reach the object to turn or scale it.
  SpriteRenderer* sprite(const std::string& name, SpritePtr s, Vec3 at, Color tint, int order = 0) {
    GameObject* o = scene.createObject(name);
    o->setLocalPosition(at);
    auto* r = o->addComponent<SpriteRenderer>();
    r->sprite = std::move(s);
    r->color = tint;
    r->sortingOrder = order;
    return r;
  }

  void sky() {
    auto* bg = sprite("sky", nullptr, {}, Color{}, -100);
    // The view is 540 / 96 = 5.625 units wide and 10 high, so a unit square at this scale reaches
    // half a unit past each edge.
    bg->gameObject().setLocalScale({6.625f, 11.0f, 1.0f});
    bg->material = Material::make("sky", Material::Kind::Gradient);
    bg->material->setColor("_ColorTop", kTop);
    bg->material->setColor("_ColorBot", kBottom);
  }

  GameObject* canvas(int order = 0) {
    GameObject* o = scene.createObject("canvas");
    o->addComponent<Canvas>()->sortingOrder = order;
    return o;
  }

  // Positions and sizes are in canvas units, two to a screen pixel, with y up. Where both anchors
  // are the same point, size is the rect's own size; anchors {0, 0} and {1, 1} with zero pos and
  // size make it fill its parent.
  GameObject* ui(const std::string& name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pivot,
                 Vec2 pos, Vec2 size) {
    GameObject* o = scene.createObject(name, parent);
    o->addComponent<RectTransform>()->set(aMin, aMax, pivot, pos, size);
    return o;
  }

  // Without a sprite the rect is expected to be a plain area of colour c, as the button's face is.
  UIImage* image(GameObject* o, SpritePtr s, Color c = {}) {
    auto* img = o->addComponent<UIImage>();
    img->sprite = std::move(s);
    img->color = c;
    return img;
  }

  UIText* text(GameObject* o, const std::string& t, float size, Color c = {}) {
    auto* label = o->addComponent<UIText>();
    label->text = t;
    label->fontSize = size;
    label->color = c;
    return label;
  }

  // Every drawable and widget once, placed where the checks below look.
  void buildDemo() {
    sky();
    sprite("tinted", solid(50, 50, {}), {-1.5f, 3.5f, 0.0f}, Color{0.0f, 1.0f, 0.0f, 1.0f});
    auto* flash = sprite("flash", disc(60, Color::rgba8(200, 0, 0)), {1.5f, 3.5f, 0.0f},
                         Color::rgba8(255, 0, 0));
    // The disc is dark red and so is its tint times its picture; the test expects pure white, so
    // this material has to override both.
    flash->material = Material::make("hit", Material::Kind::Flash);
    auto* bar = sprite("bar", solid(100, 16, {}), {0.0f, 2.0f, 0.0f}, Color::rgba8(255, 230, 0));
    bar->gameObject().setLocalRotation(45.0f);
    // Made first but ordered higher: it must end up on top.
    sprite("over", solid(40, 40, {}), {-1.5f, 2.0f, 0.0f}, Color::rgba8(255, 0, 0), 5);
    sprite("under", solid(60, 60, {}), {-1.5f, 2.0f, 0.0f}, Color::rgba8(0, 0, 255), 1);

    auto* line = scene.createObject("line")->addComponent<LineRenderer>();
    line->setPosition(0, {-2.5f, 0.8f, 0.0f});
    line->setPosition(1, {2.5f, 0.8f, 0.0f});
    line->width = 0.1f;
    line->startColor = line->endColor = Color::rgba8(0, 255, 255);

    auto* world = scene.createObject("worldText")->addComponent<TextMesh>();
    world->text = "WORLD";
    world->characterSize = 0.6f;

    particles("dots", {-1.5f, -0.8f, 0.0f}, nullptr, Color::rgba8(255, 140, 0), 0.8f, 0.0f)
        ->emit(1);
    particles("squares", {1.5f, -0.8f, 0.0f}, solid(10, 10, {}), Color::rgba8(200, 0, 255), 0.6f,
              45.0f)
        ->emit(1);
    // Their places on the circle are not sampled by any check. A spark's blue of 160 is below the
    // 200 that whitePixels asks for, so one near the world text does not pass for a letter by its
    // own colour.
    auto* spark =
        particles("sparks", {0.0f, -0.8f, 0.0f}, nullptr, Color::rgba8(255, 255, 160), 0.15f, 0.0f);
    spark->shape = ParticleSystem::EmitterShape::Circle;
    spark->radius = 0.5f;
    spark->emit(25);

    GameObject* c = canvas();
    image(ui("panel", c, {0, 0}, {0, 0}, {0, 0}, {40, 40}, {200, 200}),
          solid(4, 4, Color::rgba8(255, 0, 255)));
    // 600 units wide about the middle and 300 above the bottom edge: pixels x 270 - 150 to 270 +
    // 150, y 960 - 180 to 960 - 150.
    fill = image(ui("fill", c, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 300}, {600, 60}), halves());
    fill->type = UIImage::Type::Filled;
    fill->setFillAmount(0.5f);
    label = text(ui("label", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {800, 120}),
                 "Nimbrel 42", 80.0f);
    // The centre lies 520 units, 260 pixels, below the middle of the screen, so the face covers x
    // 170..370 and y 705..775.
    GameObject* button =
        ui("button", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -520}, {400, 140});
    image(button, nullptr, Color::rgba8(20, 120, 40));
    button->addComponent<Button>();
    text(ui("caption", button, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), "PLAY", 60.0f);
    GameObject* faded = ui("faded", c, {1, 0}, {1, 0}, {1, 0}, {-40, 40}, {200, 200});
    // The alpha is set on the parent while the white image is its child, so the check also proves
    // that a group fades what lies beneath it.
    faded->addComponent<CanvasGroup>()->alpha = 0.5f;
    image(ui("white", faded, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), nullptr);
  }

  // Nothing is emitted until the caller calls emit, so the count is exact. No speed and a lifetime
  // of 100 keep each particle where it was emitted while the frame is stepped and captured.
  ParticleSystem* particles(const std::string& name, Vec3 at, SpritePtr s, Color c, float size,
                            float rotation) {
    GameObject* o = scene.createObject(name);
    o->setLocalPosition(at);
    auto* ps = o->addComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->shape = ParticleSystem::EmitterShape::Point;
    ps->startSpeed = 0.0f;
    ps->startLifetime = 100.0f;
    ps->startSize = size;
    ps->startRotation = rotation;
    ps->startColor = c;
    ps->sprite = std::move(s);
    return ps;
  }

  // Bright, nearly grey pixels: text drawn in white.
  int whitePixels(const Image& img, int x0, int y0, int x1, int y1) {
    // Counts over x0..x1 and y0..y1 with the upper ends left out. Rows grow downwards, so a world
    // rect must pass its upper edge first, as py(0.3f) = 451 before py(-0.3f) = 509; swapped, the
    // loop runs zero times and the count is 0.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb c = rgb(img, x, y);
        if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
      }
    return n;
  }

  Scene scene;
  HeadlessBackend backend;
  Camera* camera = nullptr;
  // This and label stay null until buildDemo runs.
  UIImage* fill = nullptr;
  UIText* label = nullptr;
};

TEST_F(RenderTest, DemoSceneShowsEveryDrawableWhereItBelongs) {
  buildDemo();
  backend.step(scene);
  nimbrel::testing::TempDir folder;
  ASSERT_TRUE(
      backend.screenshot(scene, nimbrel::testing::screenshotFile(folder, "render-demo.png")));
  Image img = backend.capture(scene);
  // The checks below read fixed pixel positions, so a wrong size has to end the test here.
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);

  // Rows just inside the screen's edges. If the blend is linear over the sky's 11 units, red goes
  // from about 211 here to about 39 at the bottom.
  Rgb top = rgb(img, 270, 4);
  Rgb bottom = rgb(img, 270, 955);
  EXPECT_GT(top.r, bottom.r + 120) << str(top) << " over " << str(bottom);
  EXPECT_GT(bottom.b, top.b + 100) << str(top) << " over " << str(bottom);

  EXPECT_TRUE(near(rgb(img, px(-1.5f), py(3.5f)), {0, 255, 0}))
      << "white sprite tinted green: " << str(rgb(img, px(-1.5f), py(3.5f)));
  EXPECT_TRUE(near(rgb(img, px(1.5f), py(3.5f)), {255, 255, 255}, 4))
      << "flash is white: " << str(rgb(img, px(1.5f), py(3.5f)));
  // The flash keeps the sprite's outline: the corner of the disc's box shows the sky.
  Rgb corner = rgb(img, px(1.5f) - 26, py(3.5f) - 26);
  // 26 pixels along both axes is about 36.8 from the centre, while the disc's picture has a radius
  // of 30.
  EXPECT_FALSE(near(corner, {255, 255, 255}, 60)) << str(corner);

  EXPECT_TRUE(near(rgb(img, px(0.3f), py(2.3f)), {255, 230, 0}))
      << "along the turned bar: " << str(rgb(img, px(0.3f), py(2.3f)));
  // This point is 0.4 / sqrt(2) = 0.28 units, about 27 pixels, from the turned bar's long axis,
  // well outside a bar this thin, but it lies on the axis of an unturned one.
  EXPECT_FALSE(near(rgb(img, px(0.4f), py(2.0f)), {255, 230, 0}, 60))
      << "where the bar would lie unturned";

  EXPECT_TRUE(near(rgb(img, px(-1.5f), py(2.0f)), {255, 0, 0})) << "higher order on top";
  // 26 pixels from the shared centre falls between the half sizes of the two squares, 20 for the
  // upper and 30 for the lower.
  EXPECT_TRUE(near(rgb(img, px(-1.5f) + 26, py(2.0f)), {0, 0, 255})) << "lower order beneath";

  EXPECT_TRUE(near(rgb(img, 270, py(0.8f)), {0, 255, 255})) << str(rgb(img, 270, py(0.8f)));
  EXPECT_GT(whitePixels(img, px(-1.5f), py(0.3f), px(1.5f), py(-0.3f)), 300) << "world text";

  EXPECT_TRUE(near(rgb(img, px(-1.5f), py(-0.8f)), {255, 140, 0}, 16))
      << "soft dot particle: " << str(rgb(img, px(-1.5f), py(-0.8f)));
  // The dot is 0.8 across, so 0.3 from its centre is three quarters of the way to the rim.
  Rgb rim = rgb(img, px(-1.5f + 0.3f), py(-0.8f));
  EXPECT_FALSE(near(rim, {255, 140, 0}, 40)) << "a dot fades toward its rim: " << str(rim);
  EXPECT_TRUE(near(rgb(img, px(1.5f), py(-0.8f)), {200, 0, 255})) << "sprite particle";
  // Half the side is 0.3 and half the diagonal 0.42, so a point at 0.36 is covered only when the
  // square is turned.
  EXPECT_TRUE(near(rgb(img, px(1.5f + 0.36f), py(-0.8f)), {200, 0, 255}))
      << "the particle's square is turned: its corner reaches along the axis";
  // Inside the unturned square, as 0.26 is less than 0.3, but outside the turned one, where the
  // two offsets together, 0.52, would have to stay under 0.42.
  EXPECT_FALSE(near(rgb(img, px(1.5f + 0.26f), py(-0.8f + 0.26f)), {200, 0, 255}, 40))
      << "and leaves the unturned square's corner";

  EXPECT_TRUE(near(rgb(img, 70, 890), {255, 0, 255})) << "canvas image";
  // Fill rect spans x 120..420 at y 780..810; half filled means x 120..270 from the left.
  EXPECT_TRUE(near(rgb(img, 240, 795), {255, 140, 0}))
      << "the filled part shows the picture's left half, clipped, not squeezed: "
      << str(rgb(img, 240, 795));
  // Purple here would mean that the whole picture was drawn, orange that its left half was
  // stretched over the full rect.
  for (int x : {290, 345, 410}) {
    Rgb c = rgb(img, x, 795);
    EXPECT_FALSE(near(c, {255, 140, 0}, 40) || near(c, {140, 0, 200}, 40))
        << "fill stops at half, x " << x << " " << str(c);
  }

  // The label's rect is x 70..470, y 600..660.
  int inside = whitePixels(img, 70, 600, 470, 660);
  EXPECT_GT(inside, 500) << "label text";
  // Strips above and below the rect, each starting two rows away from its edge.
  EXPECT_EQ(whitePixels(img, 70, 560, 470, 598) + whitePixels(img, 70, 662, 470, 700), 0)
      << "label text stays in its rect";
  EXPECT_TRUE(near(rgb(img, 180, 740), {20, 120, 40})) << "button face";
  EXPECT_GT(whitePixels(img, 170, 705, 370, 775), 200) << "button caption";

  // Taken 10 pixels left of the faded square, which covers x 420..520, and on the same row, where
  // the sky has the same colour. Half white over it is the mean: a red of 51 beneath gives 153.
  Rgb under = rgb(img, 410, 890);
  Rgb half = rgb(img, 470, 890);
  Rgb expect{(255 + under.r) / 2, (255 + under.g) / 2, (255 + under.b) / 2};
  EXPECT_TRUE(near(half, expect, 6)) << "half alpha group: " << str(half) << " vs " << str(expect);
}

TEST_F(RenderTest, ALineBlendsFromItsStartColourToItsEndColourAlongItself) {
  // Diagonal, so that the colours must follow the line and not the screen's axes.
  auto* line = scene.createObject("line")->addComponent<LineRenderer>();
  line->setPosition(0, {-2.0f, -2.0f, 0.0f});
  line->setPosition(1, {2.0f, 2.0f, 0.0f});
  line->width = 0.2f;
  line->startColor = Color::rgba8(255, 0, 0);
  line->endColor = Color::rgba8(0, 0, 255);
  backend.step(scene);
  Image img = backend.capture(scene);
  // The point is 0.1 along each axis from the start out of 4, a share of 0.025, so red is about
  // 249 and blue about 6.
  EXPECT_TRUE(near(rgb(img, px(-1.9f), py(-1.9f)), {250, 0, 5}, 16))
      << str(rgb(img, px(-1.9f), py(-1.9f)));
  EXPECT_TRUE(near(rgb(img, px(0.0f), py(0.0f)), {128, 0, 128}, 16))
      << str(rgb(img, px(0.0f), py(0.0f)));
  EXPECT_TRUE(near(rgb(img, px(1.9f), py(1.9f)), {5, 0, 250}, 16))
      << str(rgb(img, px(1.9f), py(1.9f)));
  // Its width: 0.2 units is about 19 pixels across the line, nothing beyond.
  EXPECT_FALSE(near(rgb(img, px(0.0f) + 12, py(0.0f) + 12), {128, 0, 128}, 40));
}

// A copy at its own size lands on the very pixels SDL's own blit gives it, wherever between
// whole pixels it is placed. Untinted (panels, icons) it is SDL's blit, to the level. Tinted
// (the enemies' labels) it is our blend, whose colours differ only by the rounding of SDL's
// sums (SDL cuts each product down, ours are rounded: a few levels at most).
TEST_F(RenderTest, ACopyAtItsOwnSizeMatchesSdlsBlitTintedOrNot) {
  // The odd size puts the picture's centre on a half pixel, which the placement below makes up
  // for. Red reaches 220 and green 200 at most, so no channel spills into the next byte, and alpha
  // takes many values between clear and opaque.
  Image picture(23, 9);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.at(x, y) = uint32_t((x * 11 + y * 29) % 256) << 24 | uint32_t(x * 10) << 16 |
                         uint32_t(y * 25) << 8 | 0x80u;
  camera->backgroundColor = Color::rgba8(40, 90, 160);
  struct Case {
    Color tint;
    int worstLevels;
  };
  for (const Case& k : {Case{Color::rgba8(230, 120, 255, 200), 3}, Case{Color{1, 1, 1, 1}, 0}}) {
    const Color tint = k.tint;
    // SDL takes its colour factors as bytes, so the tint's floats are rounded back to the levels
    // they were made from.
    const SDL_Color mod = {Uint8(std::lround(tint.r * 255.0f)), Uint8(std::lround(tint.g * 255.0f)),
                           Uint8(std::lround(tint.b * 255.0f)),
                           Uint8(std::lround(tint.a * 255.0f))};
    // Whole pixels from the world's origin at (270, 480) and the picture's half size.
    for (float offset : {0.0f, 0.3f, 0.5f, 0.7f, -0.3f, -0.7f}) {
      SpriteRenderer* r = sprite("label", Sprite::make("label", picture, kPpu),
                                 {(offset + 0.5f) / kPpu, 0.5f / kPpu, 0.0f}, tint);
      // With the sprite drawn first and then hidden, two captures give the same frame with and
      // without it. It stays inactive, so later passes of the loop do not show it either.
      backend.step(scene);
      const Image drawn = backend.capture(scene);
      r->gameObject().setActive(false);
      backend.step(scene);
      Image bare = backend.capture(scene);

      // The same copy by SDL: the frame without it, then the picture blitted over it, tinted.
      SDL_Surface* target =
          SDL_CreateRGBSurfaceWithFormatFrom(bare.pixels.data(), bare.width, bare.height, 32,
                                             bare.width * 4, SDL_PIXELFORMAT_ARGB8888);
      // The surface wraps bare's own pixels without copying them, so SDL draws straight into bare,
      // which then serves as the expected picture and must outlive the surface.
      SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
      SDL_Texture* texture = SDL_CreateTexture(
          sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
      SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), picture.width * 4);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
      SDL_SetTextureAlphaMod(texture, mod.a);
      // Offset 0 gives 270 + 0.5 - 11.5 = 259, a whole pixel; 0.3 gives 259.3. The top is 480 -
      // 0.5 - 4.5 = 475 in every pass.
      const float left = 270.0f + offset + 0.5f - float(picture.width) * 0.5f;
      const float top = 480.0f - 0.5f - float(picture.height) * 0.5f;
      SDL_FRect dst{left, top, float(picture.width), float(picture.height)};
      SDL_RenderCopyF(sdl, texture, nullptr, &dst);
      // SDL may queue its draw commands, so the copy is certain to be in bare's pixels only after
      // this, and it must happen while the texture still exists.
      SDL_RenderFlush(sdl);
      // The texture belongs to the renderer and the renderer draws into the surface, so they are
      // released in that order.
      SDL_DestroyTexture(texture);
      SDL_DestroyRenderer(sdl);
      SDL_FreeSurface(target);

      // The largest difference in any one colour channel over the whole frame, so a stray pixel
      // outside the picture counts too. Shifts 0, 8 and 16 cover blue, green and red; alpha is
      // left out.
      int worst = 0;
      for (size_t i = 0; i < drawn.pixels.size(); ++i)
        for (int c = 0; c < 24; c += 8)
          worst = std::max(worst, std::abs(int((drawn.pixels[i] >> c) & 255) -
                                           int((bare.pixels[i] >> c) & 255)));
      EXPECT_LE(worst, k.worstLevels)
          << "placed " << offset << " of a pixel off, tint alpha " << int(mod.a);
    }
  }
}

TEST_F(RenderTest, TheCameraAndItsShakeMoveTheWorldButNotTheUi) {
  sprite("dot", solid(20, 20, {}), {}, Color{});
  image(ui("corner", canvas(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {40, 40}), nullptr);
  camera->gameObject().setLocalPosition({1.0f, 0.5f, -10.0f});
  camera->setShakeOffset({0.25f, 0.0f, 0.0f});
  Image img = backend.capture(scene);
  // The view centre is at (1.25, 0.5): the dot at the origin lies left of and below it.
  EXPECT_TRUE(near(rgb(img, px(-1.25f), py(-0.5f)), {255, 255, 255}));
  // Had the camera's move been ignored, the dot would be here; it belongs at pixel (150, 528)
  // instead.
  EXPECT_TRUE(near(rgb(img, 270, 480), {0, 0, 0}));
  EXPECT_TRUE(near(rgb(img, 5, 955), {255, 255, 255})) << "UI ignores the camera";
}

TEST_F(RenderTest, HiddenThingsAreNotDrawn) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer. Each case gets both targets
    // and changes one.
    void (*hide)(SpriteRenderer&, CanvasGroup&);
  };
  const Case cases[] = {
      {"inactive object", [](SpriteRenderer& s, CanvasGroup&) { s.gameObject().setActive(false); }},
      {"disabled renderer", [](SpriteRenderer& s, CanvasGroup&) { s.setEnabled(false); }},
      {"transparent tint", [](SpriteRenderer& s, CanvasGroup&) { s.color.a = 0.0f; }},
      {"group at alpha 0", [](SpriteRenderer&, CanvasGroup& g) { g.alpha = 0.0f; }},
  };
  for (const Case& c : cases) {
    auto* s = sprite("dot", solid(20, 20, {}), {}, Color{});
    GameObject* box = ui("box", canvas(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {40, 40});
    image(box, nullptr);
    auto* group = box->addComponent<CanvasGroup>();
    c.hide(*s, *group);
    Image img = backend.capture(scene);
    bool worldShown = near(rgb(img, 270, 480), {255, 255, 255});
    bool uiShown = near(rgb(img, 5, 955), {255, 255, 255});
    bool uiCase = std::string(c.what) == "group at alpha 0";
    // Each case hides one of the two things and the other must still show, so a change that blanks
    // the whole frame fails as well.
    EXPECT_EQ(worldShown, uiCase) << c.what;
    EXPECT_EQ(uiShown, !uiCase) << c.what;
    s->gameObject().destroy();
    // The canvas was made for this pass alone, so it is destroyed rather than just the box in it.
    box->parent()->destroy();
    backend.step(scene);
  }
}

TEST_F(RenderTest, TexturesOfPassingTextsAreReleased) {
  auto* t = text(ui("counter", canvas(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {600, 100}),
                 "", 50.0f);
  sprite("dot", solid(8, 8, {}), {}, Color{});
  // 400 different strings, each captured, so that every value of the text is really drawn once.
  for (int i = 0; i < 400; ++i) {
    t->setText("score " + std::to_string(i));
    backend.capture(scene);
  }
  ASSERT_NE(backend.renderer(), nullptr);
  size_t held = backend.renderer()->cachedTextures();
  // The lower bound keeps the check below from passing merely because nothing was cached or
  // counted.
  EXPECT_GT(held, 1u);
  EXPECT_LT(held, 200u) << "a countdown must not keep one texture per value forever";
}

TEST(RendererScreenshot, RunSavesTheFrameAskedForAsPng) {
  Scene scene(Services{});
  GameObject* cam = scene.createObject("camera");
  cam->addComponent<Camera>()->backgroundColor = Color::rgba8(10, 200, 90);
  HeadlessBackend backend;
  RunOptions options;
  // The size asked for is half the logical screen in both directions, so the centre of the saved
  // picture is (135, 240).
  options.frames = 3;
  options.width = 270;
  options.height = 480;
  nimbrel::testing::TempDir folder;
  options.screenshotPath = folder.file("run.png");
  ASSERT_EQ(backend.run(scene, options), 0);
  Image png = Renderer::loadPng(options.screenshotPath);
  ASSERT_EQ(png.width, 270);
  ASSERT_EQ(png.height, 480);
  EXPECT_TRUE(near(rgb(png, 135, 240), {10, 200, 90}, 2)) << str(rgb(png, 135, 240));
  EXPECT_EQ(scene.screenWidth(), 540) << "the screen stays a 540-wide logical canvas";
  EXPECT_EQ(scene.screenHeight(), 960);
}

}  // namespace
}  // namespace nimbrel::platform
