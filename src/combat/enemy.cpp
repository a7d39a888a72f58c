/*
 * Runs an enemy's life from activation to death. Activation sets hit points and reward, then the
 * bonus roll installs the setSkin and updateSkin callbacks that decide the look. Orb and bullet
 * hits arrive as trigger events and go through takeDamageFrom, which tallies them, to takeDamage,
 * which lowers the hit points or calls destroy. Death pays the reward, grants the bonus and
 * deactivates the object, so the next activation has to reset what the last life left. Damage is
 * different: it is computed once, at creation.
 */
#include "combat/enemy.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_controller.h"
#include "battle/battle_control.h"
#include "combat/ability_boost_bonus.h"
#include "combat/no_bonus.h"
#include "combat/random_extensions.h"
#include "combat/spawner.h"
#include "common/numbers.h"
#include "common/tags.h"
#include "economy/data.h"
#include "economy/letter_notation_system.h"
#include "hero/collection_effect.h"
#include "hero/orb.h"
#include "hero/progress_bar.h"
#include "platform/base/random.h"
#include "platform/scene/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/services.h"
#include "weapons/bullet.h"

namespace nimbrel {

namespace {
constexpr float kBonusChance = 0.045f;
// Sparks appear when the draw is above this value, so on about one orb hit in five.
constexpr float kSparkChance = 0.8f;
constexpr float kFirstShotDelaySeconds = 1.5f;
constexpr size_t kHitMaterial = 0;
constexpr size_t kNormalMaterial = 1;
constexpr int32_t kUnhurtStage = 3;
// Each of the four looks stands for a quarter of the hit points at activation.
constexpr float kStageShareOfHp = 0.25f;
constexpr float kHitFlashSeconds = 0.1f;
// Share of the orb's damage dealt on every physics step the orb stays inside.
constexpr float kOrbContactShare = 0.05f;

// A kill shakes the camera a little: world units, shakes per second, seconds.
constexpr float kKillShakeAmplitude = 0.35f;
constexpr float kKillShakeFrequency = 2.5f;
constexpr float kKillShakeSeconds = 0.3f;

// Coins flying from a kill to the coin icon.
constexpr float kCoinScatterRadius = 0.4f;  // world units around the kill
constexpr int32_t kMinCoins = 4;
constexpr int32_t kCoinsBelow = 8;     // the count is drawn from [kMinCoins, kCoinsBelow)
constexpr float kMinCoinSpeed = 0.6f;  // world units per second
constexpr float kMaxCoinSpeed = 1.0f;

// Null without a spawner, so callers test the result before instantiating.
platform::TemplatePtr effect(BattleEffect which) {
  return Spawner::I ? Spawner::I->effect(which) : nullptr;
}
}  // namespace

void Enemy::awake() {
  onCreated();
}

void Enemy::onEnable() {
  onActivated();
}

void Enemy::onCreated() {
  spRenderer = getComponent<platform::SpriteRenderer>();
  hasTarget = true;
  // Has to be set in this step, because installKind hands getDamage() to the gun right after it.
  damage = generateDamage();
}

void Enemy::onActivated() {
  isDestroying = false;
  // A pooled enemy may come back with this still true from its last life; clearing it makes the
  // first shot wait again.
  canShoot = false;
  startRoutine(enableShooting(kFirstShotDelaySeconds));
  // Hit points come before setSkin, which derives the stage border from them, and rollBonus comes
  // before it too, because it installs the callback.
  hp = generateHP();
  reward = generateReward();
  rollBonus();
  if (setSkin) setSkin();
  formatHP();
}

void Enemy::rollBonus() {
  if (platform::random().value() <= kBonusChance) {
    auto* added = gameObject().addComponent<AbilityBoostBonus>();
    SetBonusBehaviour(added);
    // The callbacks hold a Ref, not a raw pointer, so they do nothing once the component is
    // destroyed.
    platform::Ref<AbilityBoostBonus> bonus(added);
    setSkin = [bonus] {
      if (bonus) bonus->setBonusSkin();
    };
    updateSkin = [bonus] {
      if (bonus) bonus->updateBonusSkin();
    };
    // The marker rides along with the enemy; the bonus removes it when it is replaced.
    if (auto marker = effect(BattleEffect::BonusMarker))
      scene().instantiate(*marker, &gameObject());
  } else {
    // Installing NoBonus also replaces a boost bonus from an earlier life, whose onDestroy then
    // removes its marker.
    SetBonusBehaviour(gameObject().addComponent<NoBonus>());
    setSkin = [this] { setDefaultSkin(); };
    updateSkin = [this] { updateDefaultSkin(); };
  }
}

platform::Routine Enemy::enableShooting(float delay) {
  co_await platform::WaitSeconds{delay};
  canShoot = true;
}

// Each level multiplies the power term by the coefficient to the 0.3. For a kite at level 1 it is
// 1.1 to the 24th, about 9.85; with addend 10 and factor 1 the result is 20.
int64_t Enemy::generateHP() {
  const int32_t addend = platform::random().range(8, 13);
  const double base = std::pow(getHPCoeff(), (Data::gameLevel + 79) * 0.3);
  // A fresh generator per roll, seeded from the engine's source so seeded runs repeat.
  platform::DoubleRandom generator(platform::random().nextUInt());
  const double factor = RandomExtensions::Range(generator, 1.0, 1.05);
  return toInt64Saturated(std::nearbyint((base + addend) * factor));
}

int64_t Enemy::generateDamage() {
  const int32_t level = Data::gameLevel;
  // Level 1 gives 100 / 10.09, rounded up to 10, so a trapezoid with coefficient 0.2 deals 2. The
  // quotient flattens out near 1111 at high levels.
  const float q = std::ceil(float(level * 100) / (float(level) * 0.09f + 10.0f));
  return toInt64Saturated(getDamageCoeff() * double(q));
}

int64_t Enemy::levelReward(int32_t level) {
  return toInt64Saturated((std::pow(REWARD_COEFF, (level + 199) * 0.3) + 100.0) * 1.05);
}

int64_t Enemy::generateReward() {
  const int64_t total = levelReward(Data::gameLevel);
  const int32_t jitter = platform::random().range(-3, 5);
  // Integer division drops the remainder: level 1 has a total of 250, so 20 enemies get 12 each
  // before jitter. The lower bound of 1 prevents a division by zero.
  return total / std::max<int64_t>(Spawner::enemyCount, 1) + jitter;
}

void Enemy::setMaterial(size_t index) {
  if (spRenderer && Spawner::I && index < Spawner::I->hitMats.size())
    spRenderer->material = Spawner::I->hitMats[index];
}

// Needs hp at its full value for this life. Setting the material here also clears a hit flash left
// from before.
void Enemy::setDefaultSkin() {
  setMaterial(kNormalMaterial);
  hpSkinBorder = float(hp) * kStageShareOfHp;
  skinID = kUnhurtStage;
  updateDefaultSkin();
}

void Enemy::updateDefaultSkin() {
  if (!spRenderer || !Spawner::I) return;
  const auto type = size_t(getType());
  if (type >= Spawner::I->sheets.size()) return;
  const auto& sheet = Spawner::I->sheets[type].sheet;
  if (size_t(skinID) < sheet.size()) spRenderer->sprite = sheet[size_t(skinID)];
}

void Enemy::takeDamage(int64_t amount) {
  // Tested before subtracting, so hp keeps its last positive value through death.
  if (hp - amount < 1) {
    destroy();
    return;
  }
  hp -= amount;
  // With 100 hit points the border is 25: 50 left gives stage 2, and a full 100 gives 4, which has
  // no damage sprite and is folded into 3.
  int32_t stage = toInt32Saturated(double(float(hp) / hpSkinBorder));
  if (stage == kUnhurtStage + 1) stage = kUnhurtStage;  // exactly full hit points
  // The sprite is swapped only when the stage changes, not on every hit.
  if (stage != skinID) {
    skinID = stage;
    if (updateSkin) updateSkin();
  }
  formatHP();
}

void Enemy::takeDamageFrom(DamageSource source, int64_t amount) {
  // Counts only what is really removed: a hit of 50 on 30 hit points adds 30. Since hp is not
  // zeroed at death, isDestroying keeps later hits out of the tally.
  if (!isDestroying && amount > 0) DamageTally::add(source, hp - amount < 1 ? hp : amount);
  takeDamage(amount);
}

void Enemy::destroy() {
  if (isDestroying) return;
  // Set before anything else, so a second lethal hit in the same life cannot count or pay twice.
  isDestroying = true;
  ++kills;
  const platform::Vec3 here = position();
  if (auto explosion = effect(BattleEffect::Explosion))
    scene().instantiateAt(*explosion, here, 0.0f);
  AudioController::play(SoundType::EnemyDestroy);
  if (auto* camera = platform::Camera::main())
    if (auto* shake = camera->getComponent<platform::CameraShake>())
      shake->shake(kKillShakeAmplitude, kKillShakeFrequency, kKillShakeSeconds);
  if (auto* haptics = platform::haptics()) haptics->play(platform::HapticPattern::LightImpact);
  if (BattleControl::I && BattleControl::I->coinIcon)
    CollectionEffect::create(here, BattleControl::I->coinIcon->position(), kCoinScatterRadius,
                             kMinCoins, kCoinsBelow, kMinCoinSpeed, kMaxCoinSpeed);
  if (ProgressBar::I) {
    ProgressBar::I->addMoney(reward);
    ProgressBar::I->addProgress();
  }
  spawnBonus();
  // Comes last, after the effects, the reward and the bonus have used the enemy while it is still
  // active.
  gameObject().setActive(false);
}

void Enemy::spawnBonus() {
  if (auto* bonus = bonusBehaviour.get()) bonus->spawnBonus();
}

void Enemy::SetBonusBehaviour(IBonusable* newBonusBehaviour) {
  // Runs before the assignment, while bonusBehaviour still refers to the old component; passing
  // both lets replaceStrategy spare a bonus that is installed again.
  replaceStrategy(bonusBehaviour.component(),
                  newBonusBehaviour ? newBonusBehaviour->strategyComponent() : nullptr);
  bonusBehaviour = newBonusBehaviour;
}

void Enemy::onTriggerEnter(platform::GameObject& other) {
  if (other.compareTag(tags::ORB)) {
    // The touch hurts only while the orb is following, but the flash and sound play either way.
    if (Orb::isFollowing) takeDamageFrom(DamageSource::OrbTouch, Data::orbDamage);
    applyDamageVFX();
    AudioController::play(SoundType::OrbHit);
    if (platform::random().value() > kSparkChance)
      if (auto sparks = effect(BattleEffect::Sparks))
        scene().instantiateAt(*sparks, other.position(), 0.0f);
  } else if (other.compareTag(tags::HERO_BULLET)) {
    if (auto* bullet = other.getComponent<Bullet>())
      takeDamageFrom(DamageSource::HeroBullet, bullet->getDamage());
    applyDamageVFX();
    // Deactivating the bullet ends its flight, so it does not go on to hit another enemy.
    other.setActive(false);
  }
}

// Contact damage adds up per physics step: an orb damage of 100 removes 5 each time. Unlike the
// touch, it does not depend on isFollowing and starts no flash.
void Enemy::onTriggerStay(platform::GameObject& other) {
  if (other.compareTag(tags::ORB))
    takeDamageFrom(DamageSource::OrbContact,
                   toInt64Saturated(float(Data::orbDamage) * kOrbContactShare));
}

void Enemy::applyDamageVFX() {
  // The hit just taken may have killed and deactivated the enemy, so the check comes before the
  // routine is started.
  if (gameObject().activeInHierarchy()) startRoutine(damageVFX());
}

platform::Routine Enemy::damageVFX() {
  setMaterial(kHitMaterial);
  co_await platform::WaitSeconds{kHitFlashSeconds};
  setMaterial(kNormalMaterial);
}

void Enemy::formatHP() {
  if (hpField) hpField->text = LetterNotationSystem::FormatNumber(double(hp), 1);
}

}  // namespace nimbrel
