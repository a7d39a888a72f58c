/*
 * Runs the player's ship from its saved level to its destruction. awake() sets the looks and
 * installs the find, move and shoot strategies; prepare() then computes the stats and hands them
 * to the gun. Hits come in through onTriggerEnter() and takeDamage(), and a fatal one reaches
 * destroy(), which ends the battle as lost. boostCo and invulnerabilityCo also serve as the flags
 * for a running effect, so whatever ends an effect must reset its handle.
 */
#include "hero/vantor.h"

#include <cmath>

#include "audio/audio_controller.h"
#include "battle/battle_control.h"
#include "battle/battle_supply.h"
#include "battle/foe.h"
#include "common/numbers.h"
#include "common/resource_paths.h"
#include "common/saturating_math.h"
#include "common/tags.h"
#include "economy/save_keys.h"
#include "hero/enemy_find.h"
#include "hero/hero_move.h"
#include "hero/rotator.h"
#include "platform/scene/camera.h"
#include "platform/scene/services.h"
#include "platform/scene/time.h"
#include "weapons/bullet.h"
#include "weapons/orbicular_shoot.h"
#include "weapons/simple_shoot.h"

namespace nimbrel {

using platform::Color;
using platform::GameObject;
using platform::Routine;
using platform::SpriteRenderer;
using platform::Vec3;

namespace {
constexpr size_t kShipChild = 2;

// Looks: a new ship skin every kLevelsPerSkin levels up to the last one, a new form every
// kLevelsPerForm levels.
constexpr int32_t kLevelsPerSkin = Vantor::LEVELS_PER_SKIN;
constexpr int32_t kLevelsPerForm = 25;
// Works out at 195 / 5 = 39, so the full range of looks needs 40 sprites.
constexpr int32_t kLastSkinIndex = Vantor::MAX_SKIN_LVL / kLevelsPerSkin;
constexpr int32_t kBulletSkins = 5;
constexpr int32_t kLastBulletSkinIndex = kBulletSkins - 1;
// Past the last skin an upgrade speeds the ship's spin instead, in degrees per second.
constexpr int32_t kSpinGainPerUpgrade = 2;

constexpr float kBulletSpeed = 5.0f;   // world units per second
constexpr float kHpBarHeight = 25.0f;  // canvas pixels

// Destruction shakes the camera hard: world units, shakes per second, seconds.
constexpr float kDestroyShakeAmplitude = 1.0f;
constexpr float kDestroyShakeFrequency = 10.0f;
constexpr float kDestroyShakeSeconds = 0.8f;

constexpr float kBlinkSeconds = 0.25f;  // invulnerability blink, per half period

// The boost's ring gun: bullets per volley, faster bullets, shorter delay between volleys.
constexpr int32_t kRingBullets = 12;
constexpr float kRingBulletSpeedFactor = 1.25f;
constexpr float kRingDelayDivisor = 2.5f;
constexpr float kBoostSeconds = 5.0f;  // restarts with every bonus picked up meanwhile
constexpr float kBoostTickSeconds = 0.1f;

constexpr float kQuickMoveSeconds = 0.9f;  // real time
constexpr float kQuickMoveSmoothSeconds = 0.25f;

SpriteRenderer* shipSprite(const GameObject& hero) {
  GameObject* ship = hero.child(kShipChild);
  return ship ? ship->getComponent<SpriteRenderer>() : nullptr;
}
}  // namespace

void Vantor::resetStatics() {
  I.reset();
  isDestroying = false;
}

void Vantor::awake() {
  if (!I) I = this;
  const int32_t level = platform::store().getInt(save_keys::VANTOR_LEVEL, 0);
  loadHeroSkin(level);
  loadBulletSkin(double(level));
  // EnemyFind and HeroMove look up their Entity in awake(). Adding them here, with the ship
  // already on the object, lets them find it.
  SetFindBehaviour(gameObject().addComponent<EnemyFind>());
  SetMoveBehaviour(gameObject().addComponent<HeroMove>());
  SetShootBehaviour(gameObject().addComponent<SimpleShoot>());
  canShoot = true;
}

void Vantor::start() {
  setRotationSpeed(float(platform::store().getInt(save_keys::VANTOR_SPEED, 0)));
}

// Re-arms destroy() when revive() shows the ship again; with the flag still set, a second fatal
// hit would be ignored.
void Vantor::onEnable() {
  isDestroying = false;
}

// Level 10 gives 10 * 100 + 1000 = 2000.
int64_t Vantor::hpAt(int32_t level) {
  // Kept in 32-bit arithmetic: a level past the range wraps as the card's own sums do.
  return static_cast<int32_t>(int64_t(level) * 100 + 1000);
}

// Falls in a straight line from 0.4 s at level 0 through 0.3 s at 250 to 0.1 s at 750, and stays
// there. Without the cut-off the line would reach zero at level 1000.
float Vantor::shootDelayAt(int32_t level) {
  return level > 750 ? 0.1f : float(level) * -0.0004f + 0.4f;
}

// The power grows by about 3.3% per level, while the divisor rises slowly in a straight line. At
// level 0, c is 81 and the power about 13.9, so t is 27, and 27 / 7.215 rounds up to 4.
int64_t Vantor::damageAt(int32_t level) {
  const double c = double(level) + 81.0;
  const double p = std::pow(1.1143, c * 0.3);
  const int64_t t = toInt64Saturated((p + 12.0) * 1.05);
  return toInt64Saturated(std::ceil(double(t) / (c * 0.015 + 6.0)));
}

// The order matters: setHpToBar() divides by startHp, and setProps() hands over the damage, speed
// and delay computed just before it. Only a SimpleShoot is configured; another kind of gun keeps
// its settings.
void Vantor::prepare() {
  const int32_t level = platform::store().getInt(save_keys::VANTOR_LEVEL, 0);
  startHp = hpAt(level);
  hp = startHp;
  setHpToBar();
  bulletSpeed = kBulletSpeed;
  shootDelay = shootDelayAt(level);
  damage = damageAt(level);
  if (auto* gun = dynamic_cast<SimpleShoot*>(shootBehaviour.component()))
    gun->setProps(BulletType::Hero, SoundType::VantorShoot, damage, bulletSpeed, shootDelay);
}

void Vantor::setHpToBar() {
  // Width per hit point: a bar 300 wide with 1000 hit points gives 0.3, so 800 left are drawn 240
  // wide. It must be measured while the bar is full, as a shortened bar would shrink the scale.
  if (healthBar) hpToBar = healthBar->size().x / float(startHp);
}

void Vantor::updateHpBar() {
  if (healthBar) healthBar->setSize({hpToBar * float(hp), kHpBarHeight});
}

void Vantor::onTriggerEnter(GameObject& other) {
  if (other.compareTag(tags::ENEMY)) {
    // Touching an enemy hurts only if its name contains KITE_NAME; such an enemy is destroyed by
    // the crash, and others pass without effect.
    if (other.name().find(KITE_NAME) == std::string::npos) return;
    if (auto* enemy = other.getComponent<Foe>()) {
      takeDamage(enemy->getDamage());
      enemy->destroy();
    }
  } else if (other.compareTag(tags::ENEMY_BULLET)) {
    if (auto hit = BattleSupply::I ? BattleSupply::I->effect(BattleEffect::BulletHit) : nullptr)
      scene().instantiateAt(*hit, other.position());
    if (auto* bullet = other.getComponent<Bullet>()) takeDamage(bullet->getDamage());
    other.setActive(false);
  }
}

void Vantor::takeDamage(int64_t damage) {
  if (invulnerabilityCo) return;
  // A hit equal to the remaining hit points is already fatal. In that case hp and the bar are left
  // as they were, and revive() refills both.
  if (subtractSaturated(hp, damage) <= 0) {
    destroy();
    return;
  }
  hp = subtractSaturated(hp, damage);
  updateHpBar();
}

void Vantor::destroy() {
  if (isDestroying) return;
  // Set before anything else so that a further call during the steps below returns at once.
  isDestroying = true;
  scene().instantiateAt(*scene().resources().templateAt(resource_paths::HERO_DESTROY_EFFECT),
                        position());
  AudioController::play(SoundType::VantorDestroy);
  if (auto* cam = platform::Camera::main())
    if (auto* shake = cam->getComponent<platform::CameraShake>())
      shake->shake(kDestroyShakeAmplitude, kDestroyShakeFrequency, kDestroyShakeSeconds);
  if (auto* haptics = platform::haptics()) haptics->play(platform::HapticPattern::HeavyImpact);
  // Ends a running boost here, so that a revived ship has its simple gun again and no leftover
  // boost effect.
  if (boostCo) stopBonus(bonusEffect.get());
  gameObject().setActive(false);
  if (BattleControl::I) BattleControl::I->stopGame(false);
}

void Vantor::revive() {
  hp = startHp;
  updateHpBar();
  gameObject().setActive(true);
}

void Vantor::loadHeroSkin(int32_t lvl) {
  const auto& skins = scene().resources().loadAll(resource_paths::HERO_SKINS);
  // Level 57 gives index 11, and levels from 195 up share index 39. An index without a sprite
  // keeps the current look.
  const int32_t index = lvl > MAX_SKIN_LVL ? kLastSkinIndex : lvl / kLevelsPerSkin;
  SpriteRenderer* sr = shipSprite(gameObject());
  if (sr && index >= 0 && size_t(index) < skins.size()) sr->sprite = skins[size_t(index)];
}

// Changes the sprite in the first bullet type of BattleSupply rather than anything on the ship, so
// it does nothing until that entry exists. The five skins repeat every 25 levels: level 60 gives
// 12 % 5 = 2. Above level 195 the last one stays, which is also what 195 itself gives.
void Vantor::loadBulletSkin(double lvl) {
  const auto& sprites = scene().resources().loadAll(resource_paths::HERO_BULLET_SKINS);
  const int32_t index = lvl > double(MAX_SKIN_LVL)
                            ? kLastBulletSkinIndex
                            : toInt32Saturated(lvl / double(kLevelsPerSkin)) % kBulletSkins;
  if (!BattleSupply::I || BattleSupply::I->bulletTypes.empty() ||
      !BattleSupply::I->bulletTypes[0].obj)
    return;
  if (index >= 0 && size_t(index) < sprites.size())
    BattleSupply::I->bulletTypes[0].obj->sprite = sprites[size_t(index)];
}

void Vantor::setRotationSpeed(float speed) {
  GameObject* ship = gameObject().child(kShipChild);
  if (auto* rotator = ship ? ship->getComponent<Rotator>() : nullptr)
    rotator->rotationSpeed = speed;
}

void Vantor::createChildEffect(const std::string& path) {
  scene().instantiate(path, &gameObject());
}

void Vantor::upgrade() {
  auto& store = platform::store();
  const int32_t level = store.getInt(save_keys::VANTOR_LEVEL, 0);
  createChildEffect(resource_paths::HERO_UPGRADE);
  AudioController::play(SoundType::CardUpgrade);
  // Past the last skin only the spin grows, and the return skips the skin and form steps below.
  if (level > MAX_SKIN_LVL) {
    const int32_t speed =
        clampToInt32(int64_t(store.getInt(save_keys::VANTOR_SPEED, 0)) + kSpinGainPerUpgrade);
    store.setInt(save_keys::VANTOR_SPEED, speed);
    store.save();
    setRotationSpeed(float(speed));
    return;
  }
  if (level % kLevelsPerSkin <= 0) {
    loadHeroSkin(level);
    loadBulletSkin(double(level));
    createChildEffect(resource_paths::HERO_COLOR_UPGRADE);
    AudioController::play(SoundType::CardUpgradeX5);
  }
  // Form levels are also skin levels, since 25 is a multiple of 5: level 50 plays both sets of
  // effects, level 55 only the skin's.
  if (level % kLevelsPerForm <= 0) {
    createChildEffect(resource_paths::HERO_FORM_UPGRADE);
    AudioController::play(SoundType::CardUpgradeX10);
  }
}

void Vantor::getInvulnerability(float time) {
  // A call during a running blink is dropped and does not lengthen it.
  if (!invulnerabilityCo) invulnerabilityCo = startRoutine(invulnerability(time));
}

Routine Vantor::invulnerability(float time) {
  platform::Ref<SpriteRenderer> sr = shipSprite(gameObject());
  int32_t step = 0;
  const Color c0{1.0f, 1.0f, 1.0f, 1.0f};
  const Color c1{1.0f, 1.0f, 1.0f, 0.5f};
  // Time is used up in whole blinks, so 0.6 s lasts three waits, or 0.75 s. The first step sets
  // the opaque colour, and the half-transparent one first shows at the second. The end of the
  // battle breaks the loop early, but the cleanup below still runs.
  while (time > 0.0f) {
    time -= kBlinkSeconds;
    co_await platform::WaitSeconds{kBlinkSeconds};
    if (BattleControl::state == GameState::Off) break;
    if (sr) sr->color = step % 2 != 0 ? c1 : c0;
    step += 1;
  }
  stopInvulnerability(sr.get(), c0);
}

void Vantor::stopInvulnerability(SpriteRenderer* sr, Color defaultColor) {
  invulnerabilityCo.reset();
  if (sr) sr->color = defaultColor;
}

void Vantor::getBoostAbility() {
  // For a boost already running, this flag is the request to refill its timer; boost() checks it
  // after each tick.
  isBonusTriggered = true;
  if (!boostCo) boostCo = startRoutine(boost());
}

Routine Vantor::boost() {
  auto* ring = gameObject().addComponent<OrbicularShoot>();
  SetShootBehaviour(ring);
  // The ring gun takes the stats as they are now: a bullet speed of 5 becomes 6.25, and a delay of
  // 0.4 s becomes 0.16 s.
  ring->setProps(BulletType::Hero, SoundType::VantorShoot, kRingBullets, damage,
                 bulletSpeed * kRingBulletSpeedFactor, shootDelay / kRingDelayDivisor);
  bonusEffect = scene().instantiate(resource_paths::BOOST_EFFECT, &gameObject());
  float timer = kBoostSeconds;
  while (true) {
    // Cleared before each wait, so the pickup that started the boost is not counted twice. One
    // that arrives during the wait refills the timer before the next test, so even the last tick
    // can still extend the boost.
    isBonusTriggered = false;
    if (timer <= 0.0f) break;
    co_await platform::WaitSeconds{kBoostTickSeconds};
    timer -= kBoostTickSeconds;
    if (BattleControl::state == GameState::Off) break;
    if (isBonusTriggered) timer = kBoostSeconds;
  }
  stopBonus(bonusEffect.get());
}

// Shared by the normal end of boost() and by destroy(). The effect may be null, and the simple gun
// is put back either way.
void Vantor::stopBonus(GameObject* effect) {
  if (effect) effect->destroy();
  boostCo.reset();
  installSimpleGun();
}

void Vantor::installSimpleGun() {
  auto* gun = gameObject().addComponent<SimpleShoot>();
  SetShootBehaviour(gun);
  // This gun is a new component, so it needs the stats that prepare() gave to the first one.
  gun->setProps(BulletType::Hero, SoundType::VantorShoot, damage, bulletSpeed, shootDelay);
}

// The duration counts real time while the motion advances in game time, so a slowed game covers
// less of the way. The last step does not snap the ship to endPos.
Routine Vantor::quickMove(Vec3 endPos) {
  float elapsedTime = 0.0f;
  Vec3 yVelocity;
  while (elapsedTime < kQuickMoveSeconds) {
    setPosition(Vec3::smoothDamp(position(), endPos, yVelocity, kQuickMoveSmoothSeconds,
                                 platform::Time::deltaTime()));
    elapsedTime += platform::Time::unscaledDeltaTime();
    co_await platform::NextFrame{};
  }
}

}  // namespace nimbrel
