/*
 * Runs the game without a display, moving scene and clock together in steps of 1/60 s. Waiting,
 * tapping and stopping all go through frames, so game time passes only when a test asks for it.
 */
#include "support/game_world.h"

#include "platform/scene/camera.h"
#include "platform/scene/ui.h"

namespace nimbrel::testing {

using platform::GameObject;

GameWorld::GameWorld(uint64_t seed, int width, int height)
    : HeadlessHost(window(width, height)), seed_(seed) {
  start();
}

platform::RunOptions GameWorld::window(int width, int height) {
  platform::RunOptions o;
  o.width = width;
  o.height = height;
  return o;
}

void GameWorld::start() {
  // The same seed is used at every start, so a restart differs only by what the store holds.
  roots = build(seed_);
}

void GameWorld::stop() {
  focus(false);
  frames(1);
  end();
}

void GameWorld::frames(int n) {
  backend().step(scene(), n);
  clock.advance(double(n) / 60.0);
}

void GameWorld::seconds(float s) {
  // Rounds to the nearest frame: 0.6 s becomes 36.5, cut to 36 frames.
  frames(int(s * 60.0f + 0.5f));
}

void GameWorld::focus(bool hasFocus) {
  backend().setFocus(scene(), hasFocus);
}

platform::Vec2 GameWorld::screenPointOf(GameObject& element) const {
  auto* rt = element.getComponent<platform::RectTransform>();
  platform::Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!rt || !canvas) return {};
  platform::Rect r = rt->rect();
  // Canvas units are scaled by width: a 540 pixel screen with a reference width of 1080 gives 0.5.
  float toScreen = float(scene().screenWidth()) / canvas->referenceWidth;
  return {(r.x + r.width * 0.5f) * toScreen, (r.y + r.height * 0.5f) * toScreen};
}

void GameWorld::tap(GameObject& element) {
  tapAt(screenPointOf(element));
}

void GameWorld::tapAt(platform::Vec2 p) {
  scene().input().press(p);
  frames(1);
  scene().input().release(p);
  frames(1);
}

GameObject* GameWorld::find(const std::string& name) const {
  for (GameObject* root : scene().roots()) {
    if (root->name() == name && root->activeInHierarchy()) return root;
    // An inactive match does not end the search; the next root is tried.
    if (GameObject* f = root->find(name); f && f->activeInHierarchy()) return f;
  }
  return nullptr;
}

void GameWorld::waitForInput() {
  seconds(0.6f);
}

}  // namespace nimbrel::testing
