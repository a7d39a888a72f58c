/*
 * Scatters coins around a point and flies each one to a shared target, where it destroys itself.
 * create passes the target and speed range through static fields, which each coin reads in its own
 * start and update. A later create therefore overwrites them for coins that have not read them
 * yet.
 */
#include "hero/collection_effect.h"

#include "battle/battle_control.h"
#include "battle/battle_supply.h"
#include "platform/scene/game_object.h"
#include "platform/scene/services.h"
#include "platform/scene/time.h"

namespace nimbrel {

using platform::Vec3;

void CollectionEffect::resetStatics() {
  endMarker = Vec3{};
  minSpeed = 0.0f;
  maxSpeed = 0.0f;
}

void CollectionEffect::create(Vec3 startPos, Vec3 endMarker, float radius, int32_t minCount,
                              int32_t maxCount, float minSpeed, float maxSpeed) {
  // Set before any coin is made, because the coins take their settings from here.
  CollectionEffect::endMarker = endMarker;
  CollectionEffect::minSpeed = minSpeed;
  CollectionEffect::maxSpeed = maxSpeed;
  const int32_t n = platform::random().range(minCount, maxCount);
  const auto coinTemplate = BattleSupply::I ? BattleSupply::I->effect(BattleEffect::Coin) : nullptr;
  if (n <= 0 || !coinTemplate) return;
  const platform::Template& coin = *coinTemplate;
  for (int32_t i = 0; i < n; ++i) {
    const float dx = platform::random().range(-radius, radius);
    const float dy = platform::random().range(-radius, radius);
    platform::scene().instantiateAt(coin, Vec3{startPos.x + dx, startPos.y + dy, 0.0f});
  }
}

void CollectionEffect::start() {
  startTime = float(platform::Time::time());
  speed = platform::random().range(minSpeed, maxSpeed);
  distance = Vec3::distance(position(), endMarker);
}

void CollectionEffect::update() {
  if (BattleControl::state == GameState::Pause) return;
  // A zero vector means no target taken yet. Copying it keeps a coin on its course when a later
  // create changes the shared one.
  if (tempEndMarker == Vec3{}) tempEndMarker = endMarker;
  // A coin born on its target has no way to go; it lands at once.
  const float f =
      distance > 0.0f ? (float(platform::Time::time()) - startTime) * speed / distance : 1.0f;
  // Interpolates from the current position, not the starting one, so the coin speeds up: f of 0.1
  // and then 0.2 leaves 0.9 * 0.8 = 0.72 of the way, not 0.8.
  setPosition(Vec3::lerp(position(), tempEndMarker, f));
  // Depth is left out of the arrival test, so a target at another z still counts as reached.
  if (Vec3::distance2d(position(), tempEndMarker) < 0.05f) gameObject().destroy();
}

}  // namespace nimbrel
