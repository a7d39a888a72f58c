/*
 * Runs the supply of enemies for one battle. Enabling the component builds empty pools and starts
 * a loop that draws one pattern of types for the battle, then launches a short routine for each
 * enemy. That routine picks a point, shows a marker, waits, and takes an object from the pool of
 * its type. Disabling stops the routines before the pools are destroyed. The level selects a band,
 * and the band's index selects rows in the two tables below.
 */
#include "combat/spawner.h"

#include <array>

#include "combat/enemy.h"
#include "economy/data.h"
#include "hero/background.h"
#include "hero/progress_bar.h"
#include "platform/scene/camera.h"
#include "platform/scene/services.h"

namespace nimbrel {

using platform::GameObject;
using platform::Ref;
using platform::Routine;
using platform::Vec3;

namespace {

// Both ends are inclusive. A level in no band, such as 0 or 36, gets kOtherBand.
struct Band {
  int32_t firstLevel;
  int32_t lastLevel;
};
constexpr std::array<Band, 4> kBands{{{1, 5}, {6, 15}, {16, 25}, {26, 35}}};
// Index 4, one past the last band, so both tables below need one row more than kBands.
constexpr size_t kOtherBand = kBands.size();

// Each row holds one type more than the same row of kBorderSteps; the extra, last type takes the
// share up to 100.
const std::array<std::vector<EnemyType>, 5> kBandTypes{{
    {EnemyType::Trapezoid},
    {EnemyType::Trapezoid, EnemyType::Tricher},
    {EnemyType::Trapezoid, EnemyType::Tricher, EnemyType::Kite},
    {EnemyType::Trapezoid, EnemyType::Tricher, EnemyType::Kite, EnemyType::Driver},
    {EnemyType::Trapezoid, EnemyType::Tricher, EnemyType::Kite, EnemyType::Driver,
     EnemyType::Thinker},
}};

// Each border but the last 100 is drawn from [lo, hi) and added to the one before.
struct BorderStep {
  int32_t lo;
  int32_t hi;
};
// The largest draws of a row must add up to less than 100, or its last type gets no share. The
// third row reaches at most 60 + 25 = 85, leaving Kite at least 15.
const std::array<std::vector<BorderStep>, 5> kBorderSteps{{
    {},
    {{75, 86}},
    {{50, 61}, {20, 26}},
    {{35, 41}, {25, 31}, {15, 21}},
    {{15, 21}, {15, 21}, {10, 16}, {7, 12}},
}};

size_t bandOf(int32_t level) {
  for (size_t i = 0; i < kBands.size(); ++i)
    if (level >= kBands[i].firstLevel && level <= kBands[i].lastLevel) return i;
  return kOtherBand;
}

}  // namespace

void Spawner::resetStatics() {
  I.reset();
}

void Spawner::awake() {
  if (!I) I = this;
  if (!BattleSupply::I) BattleSupply::I = this;
  fitToView();
}

void Spawner::fitToView() {
  fittedWidth_ = platform::Screen::width();
  fittedHeight_ = platform::Screen::height();
  fittedRatio_ = Background::ratio;
  if (const platform::Camera* cam = platform::Camera::main()) {
    bounds = CameraExtensions::OrthographicBounds(*cam);
    // Trims half a unit from each side so that enemies do not appear on the view's edge.
    bounds.setMinMax(bounds.min() + Vec3{0.5f, 0.5f, 0.0f}, bounds.max() - Vec3{0.5f, 0.5f, 0.0f});
  }
  // A ratio of 0.5 gives a band from -2.5 up to -1.0; its middle stays at -1.75 for every ratio.
  deadZone = {Background::ratio - 1.5f, -2.0f - Background::ratio};
}

// The background takes a new shape's ratio in its update, which may come after a battle has
// started in the same frame; the ratio is watched as well as the shape.
void Spawner::followView() {
  if (platform::Screen::width() != fittedWidth_ || platform::Screen::height() != fittedHeight_ ||
      Background::ratio != fittedRatio_)
    fitToView();
}

void Spawner::onEnable() {
  followView();
  prepareList(enemies, enemyTypes);
  prepareList(bullets, bulletTypes);
  // Started after the pools exist, since getEntity gives nothing without them.
  startRoutine(spawnEnemy());
}

void Spawner::onDisable() {
  // Also stops the progress bar's set-up, which runs on this component.
  stopAllRoutines();
  killEntities(enemies);
  killEntities(bullets);
}

GameObject* Spawner::getEntity(EnemyType type) {
  const size_t index = poolIndex(enemyTypes, type);
  if (!enemies || index >= enemies->size() || index >= enemyTypes.size()) return nullptr;
  return takeFree((*enemies)[index], enemyTypes[index].obj);
}

void Spawner::killAll() {
  killEntities(enemies);
  killEntities(bullets);
}

void Spawner::killEntities(Pools& entityList) {
  if (!entityList) return;
  for (auto& pool : *entityList) {
    for (auto& o : pool)
      if (o) o->destroy();
    pool.clear();
  }
  entityList->clear();
  // Leaves the list empty, so a second call returns at once and prepareList must run before the
  // next spawn.
  entityList.reset();
}

std::vector<EnemySpawnChance> Spawner::getEnemyPattern() {
  const int32_t level = Data::gameLevel;
  const size_t band = bandOf(level);
  const std::vector<EnemyType>& types = kBandTypes[band];
  auto& random = platform::random();
  // Every fifth level sends a single type: level 10 draws either Trapezoid or Tricher for the
  // whole battle. Level 1000 keeps the mixed pattern.
  if (level % 5 == 0 && level != 1000)
    return {EnemySpawnChance(100, types[size_t(random.range(0, int32_t(types.size())))])};

  std::vector<EnemySpawnChance> pattern;
  int32_t border = 0;
  // At level 18, draws of 55 and 22 give borders 55, 77 and 100, so shares of 55, 22 and 23
  // percent. The pattern's size before each append is the index of the next type.
  for (const BorderStep& s : kBorderSteps[band]) {
    border += random.range(s.lo, s.hi);
    pattern.emplace_back(border, types[pattern.size()]);
  }
  pattern.emplace_back(100, types[pattern.size()]);
  return pattern;
}

EnemyType Spawner::chooseType(const std::vector<EnemySpawnChance>& pattern, int32_t x) {
  for (const EnemySpawnChance& chance : pattern)
    if (x < chance.border) return chance.type;
  // Every pattern ends at 100, so this is never reached for x below 100.
  return pattern.empty() ? EnemyType::Trapezoid : pattern.back().type;
}

Vec3 Spawner::getPointInBounds() {
  followView();
  const Vec3 min = bounds.min();
  const Vec3 max = bounds.max();
  const float x = platform::random().range(min.x, max.x);
  const float y = platform::random().range(min.y, max.y);
  return {x, y, -0.5f};
}

Vec3 Spawner::getPosition() {
  Vec3 p = getPointInBounds();
  // One redraw is enough: the new y starts at the band's upper edge. Points below the band stay
  // where they are.
  if (deadZone.y < p.y && p.y < deadZone.x)
    p.y = platform::random().range(deadZone.x, bounds.max().y);
  return p;
}

Routine Spawner::spawnEnemy() {
  Enemy::kills = 0;
  const int32_t level = Data::gameLevel;
  enemyCount = enemyCountAt(level);
  int32_t remaining = enemyCount;
  if (ProgressBar::I) co_await startRoutine(ProgressBar::I->setup());
  const std::vector<EnemySpawnChance> pattern = getEnemyPattern();
  while (remaining > 0) {
    // Not awaited, so the next enemy's marker can appear while this one is still waiting out its
    // delay.
    startRoutine(_spawnEnemy(0.5f, chooseType(pattern, platform::random().range(0, 100))));
    remaining -= 1;
    const float t = float(remaining) / float(enemyCount);
    // With 20 enemies the pause is 0.8 s at first, 0.6 s with 10 left and 0.3 s with 2 left.
    co_await platform::WaitSeconds{t > 0.7f ? 0.8f : (t < 0.15f ? 0.3f : t + 0.1f)};
  }
}

Routine Spawner::_spawnEnemy(float delay, EnemyType t) {
  const Vec3 pos = getPosition();
  if (auto marker = effect(BattleEffect::SpawnMarker))
    platform::scene().instantiateAt(*marker, pos);
  co_await platform::WaitSeconds{delay};
  // Gives nullptr if killAll dropped the pools during the delay; the enemy then never appears.
  if (GameObject* obj = getEntity(t)) {
    obj->setPosition(pos);
    obj->setActive(true);
  }
}

}  // namespace nimbrel
