/*
 * Scales the background to cover the camera's view and tints its material with one of four colour
 * pairs. awake fits it and chooses the colours once; update fits it again only when the screen
 * size differs from the one last fitted. The colours stay as chosen through a resize.
 */
#include "hero/background.h"

#include <algorithm>

#include "economy/save_keys.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/services.h"

namespace nimbrel {

using platform::Color;

const std::array<Background::ColorPair, 4> Background::colors = {{
    {{44, 58, 154, 255}, {20, 27, 99, 255}},
    {{79, 50, 164, 255}, {44, 20, 111, 255}},
    {{0, 79, 66, 255}, {4, 48, 41, 255}},
    {{79, 22, 113, 255}, {52, 11, 75, 255}},
}};

void Background::resetStatics() {
  ratio = 0.0f;
}

int Background::colorRow(int32_t gameLevel) {
  // Early levels return before the draw, so they take nothing from the random source. Above level
  // 5 the rows come up with chances of 30, 30, 20 and 20 percent.
  if (gameLevel <= 5) return 0;
  const float v = platform::random().value();
  if (v < 0.3f) return 0;
  if (v < 0.6f) return 1;
  if (v < 0.8f) return 2;
  return 3;
}

namespace {
Color toColor(const int (&c)[4]) {
  return Color::rgba8(c[0], c[1], c[2], c[3]);
}
}  // namespace

void Background::fitToView() {
  fittedWidth_ = platform::Screen::width();
  fittedHeight_ = platform::Screen::height();
  const platform::Camera* cam = platform::Camera::main();
  // The orthographic size is half the view's height. At size 5 on a 1080 by 1920 screen, h is 10,
  // w is 5.625 and ratio about 1.78.
  const float h = 2.0f * (cam ? cam->orthographicSize : 5.0f);
  const float w = h * float(fittedWidth_) / float(std::max(1, fittedHeight_));
  ratio = h / w;
  // One extra unit each way lets the background reach half a unit past every edge of the view.
  gameObject().setLocalScale({w + 1.0f, h + 1.0f, 1.0f});
}

void Background::update() {
  if (platform::Screen::width() != fittedWidth_ || platform::Screen::height() != fittedHeight_)
    fitToView();
}

void Background::awake() {
  fitToView();

  const ColorPair& row = colors[colorRow(platform::store().getInt(save_keys::GAME_LEVEL, 0))];
  auto* sr = getComponent<platform::SpriteRenderer>();
  if (!sr || !sr->material) return;
  sr->material->setColor("_ColorTop", toColor(row.top));
  sr->material->setColor("_ColorBot", toColor(row.bot));
}

}  // namespace nimbrel
