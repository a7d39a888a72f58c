#include "hero/vantor.h"

#include <cmath>

#include "audio/audio_controller.h"
#include "combat/enemy.h"
#include "combat/enemy_find.h"
#include "combat/hero_move.h"
#include "combat/spawner.h"
#include "common/numbers.h"
#include "common/saturating_math.h"
#include "flow/game_controller.h"
#include "hero/bullet.h"
#include "hero/orbicular_shoot.h"
#include "hero/rotator.h"
#include "hero/simple_shoot.h"
#include "platform/camera.h"
#include "platform/services.h"
#include "platform/time.h"

namespace nimbrel {

using platform::Color;
using platform::GameObject;
using platform::Routine;
using platform::SpriteRenderer;
using platform::Vec3;

namespace {
constexpr const char* kLevelKey = "VantorLevel";
constexpr const char* kSpeedKey = "VantorSpeed";
constexpr size_t kShipChild = 2;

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
  const int32_t level = platform::store().getInt(kLevelKey, 0);
  loadHeroSkin(level);
  loadBulletSkin(double(level));
  SetFindBehaviour(gameObject().addComponent<EnemyFind>());
  SetMoveBehaviour(gameObject().addComponent<HeroMove>());
  SetShootBehaviour(gameObject().addComponent<SimpleShoot>());
  canShoot = true;
}

void Vantor::start() {
  setRotationSpeed(float(platform::store().getInt(kSpeedKey, 0)));
}

void Vantor::onEnable() {
  isDestroying = false;
}

int64_t Vantor::hpAt(int32_t level) {
  // Kept in 32-bit arithmetic: a level past the range wraps as the card's own sums do.
  return static_cast<int32_t>(int64_t(level) * 100 + 1000);
}

float Vantor::shootDelayAt(int32_t level) {
  return level > 750 ? 0.1f : float(level) * -0.0004f + 0.4f;
}

int64_t Vantor::damageAt(int32_t level) {
  const double c = double(level) + 81.0;
  const double p = std::pow(1.1143, c * 0.3);
  const int64_t t = toInt64Saturated((p + 12.0) * 1.05);
  return toInt64Saturated(std::ceil(double(t) / (c * 0.015 + 6.0)));
}

void Vantor::prepare() {
  const int32_t level = platform::store().getInt(kLevelKey, 0);
  startHp = hpAt(level);
  hp = startHp;
  setHpToBar();
  bulletSpeed = 5.0f;
  shootDelay = shootDelayAt(level);
  damage = damageAt(level);
  if (auto* gun = dynamic_cast<SimpleShoot*>(shootBehaviour.component()))
    gun->setProps(BulletType::Hero, SoundType::VantorShoot, damage, bulletSpeed, shootDelay);
}

void Vantor::setHpToBar() {
  if (healthBar) hpToBar = healthBar->size().x / float(startHp);
}

void Vantor::updateHpBar() {
  if (healthBar) healthBar->setSize({hpToBar * float(hp), 25.0f});
}

void Vantor::onTriggerEnter(GameObject& other) {
  if (other.compareTag(ENEMY_TAG)) {
    if (other.name().find(KITE_NAME) == std::string::npos) return;
    if (auto* enemy = other.getComponent<Enemy>()) {
      takeDamage(enemy->getDamage());
      enemy->destroy();
    }
  } else if (other.compareTag(BULLET_TAG)) {
    if (Spawner::I && Spawner::I->effects.size() > 1 && Spawner::I->effects[1])
      scene().instantiateAt(*Spawner::I->effects[1], other.position());
    if (auto* bullet = other.getComponent<Bullet>()) takeDamage(bullet->getDamage());
    other.setActive(false);
  }
}

void Vantor::takeDamage(int64_t damage) {
  if (invulnerabilityCo) return;
  if (subtractSaturated(hp, damage) <= 0) {
    destroy();
    return;
  }
  hp = subtractSaturated(hp, damage);
  updateHpBar();
}

void Vantor::destroy() {
  if (isDestroying) return;
  isDestroying = true;
  auto& resources = scene().resources();
  if (resources.hasTemplate("Prefabs/HeroDestroyEffect"))
    scene().instantiateAt(*resources.templateAt("Prefabs/HeroDestroyEffect"), position());
  AudioController::play(SoundType::VantorDestroy);
  if (auto* cam = platform::Camera::main())
    if (auto* shake = cam->getComponent<platform::CameraShake>()) shake->shake(1.0f, 10.0f, 0.8f);
  if (auto* haptics = platform::haptics()) haptics->play(platform::HapticPattern::HeavyImpact);
  if (boostCo) stopBonus(bonusEffect.get());
  gameObject().setActive(false);
  if (GameController::I) GameController::I->stopGame(false);
}

void Vantor::revive() {
  hp = startHp;
  updateHpBar();
  gameObject().setActive(true);
}

void Vantor::loadHeroSkin(int32_t lvl) {
  const auto& skins = scene().resources().loadAll("Sprites/Hero/heroSkins");
  const int32_t index = lvl > MAX_SKIN_LVL ? 39 : lvl / 5;
  SpriteRenderer* sr = shipSprite(gameObject());
  if (sr && index >= 0 && size_t(index) < skins.size()) sr->sprite = skins[size_t(index)];
}

void Vantor::loadBulletSkin(double lvl) {
  const auto& sprites = scene().resources().loadAll("Sprites/Bullets/bullets");
  const int32_t index = lvl > double(MAX_SKIN_LVL) ? 4 : toInt32Saturated(lvl / 5.0) % 5;
  if (!Spawner::I || Spawner::I->bulletTypes.empty() || !Spawner::I->bulletTypes[0].obj) return;
  if (index >= 0 && size_t(index) < sprites.size())
    Spawner::I->bulletTypes[0].obj->sprite = sprites[size_t(index)];
}

void Vantor::setRotationSpeed(float speed) {
  GameObject* ship = gameObject().child(kShipChild);
  if (auto* rotator = ship ? ship->getComponent<Rotator>() : nullptr)
    rotator->rotationSpeed = speed;
}

void Vantor::createChildEffect(const std::string& path) {
  if (scene().resources().hasTemplate(path)) scene().instantiate(path, &gameObject());
}

void Vantor::upgrade() {
  auto& store = platform::store();
  const int32_t level = store.getInt(kLevelKey, 0);
  createChildEffect("Prefabs/HeroUpgrade");
  AudioController::play(SoundType::CardUpgrade);
  if (level > MAX_SKIN_LVL) {
    const int32_t speed = clampToInt32(int64_t(store.getInt(kSpeedKey, 0)) + 2);
    store.setInt(kSpeedKey, speed);
    store.save();
    setRotationSpeed(float(speed));
    return;
  }
  if (level % 5 <= 0) {
    loadHeroSkin(level);
    loadBulletSkin(double(level));
    createChildEffect("Prefabs/HeroColorUpgrade");
    AudioController::play(SoundType::CardUpgradeX5);
  }
  if (level % 25 <= 0) {
    createChildEffect("Prefabs/HeroFormUpgrade");
    AudioController::play(SoundType::CardUpgradeX10);
  }
}

void Vantor::getInvulnerability(float time) {
  if (!invulnerabilityCo) invulnerabilityCo = startRoutine(invulnerability(time));
}

Routine Vantor::invulnerability(float time) {
  platform::Ref<SpriteRenderer> sr = shipSprite(gameObject());
  int32_t step = 0;
  const Color c0{1.0f, 1.0f, 1.0f, 1.0f};
  const Color c1{1.0f, 1.0f, 1.0f, 0.5f};
  while (time > 0.0f) {
    time -= 0.25f;
    co_await platform::WaitSeconds{0.25f};
    if (GameController::state == GameState::Off) break;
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
  isBonusTriggered = true;
  if (!boostCo) boostCo = startRoutine(boost());
}

Routine Vantor::boost() {
  auto* ring = gameObject().addComponent<OrbicularShoot>();
  SetShootBehaviour(ring);
  ring->setProps(BulletType::Hero, SoundType::VantorShoot, 12, damage, bulletSpeed * 1.25f,
                 shootDelay / 2.5f);
  auto& resources = scene().resources();
  bonusEffect = resources.hasTemplate("Prefabs/BoostEffect")
                    ? scene().instantiate("Prefabs/BoostEffect", &gameObject())
                    : nullptr;
  float timer = 5.0f;
  while (true) {
    isBonusTriggered = false;
    if (timer <= 0.0f) break;
    co_await platform::WaitSeconds{0.1f};
    timer -= 0.1f;
    if (GameController::state == GameState::Off) break;
    if (isBonusTriggered) timer = 5.0f;
  }
  stopBonus(bonusEffect.get());
}

void Vantor::stopBonus(GameObject* effect) {
  if (effect) effect->destroy();
  boostCo.reset();
  installSimpleGun();
}

void Vantor::installSimpleGun() {
  auto* gun = gameObject().addComponent<SimpleShoot>();
  SetShootBehaviour(gun);
  gun->setProps(BulletType::Hero, SoundType::VantorShoot, damage, bulletSpeed, shootDelay);
}

Routine Vantor::quickMove(Vec3 endPos) {
  float elapsedTime = 0.0f;
  const float smoothTime = 0.25f;
  const float time = 0.9f;
  Vec3 yVelocity;
  while (elapsedTime < time) {
    setPosition(
        Vec3::smoothDamp(position(), endPos, yVelocity, smoothTime, platform::Time::deltaTime()));
    elapsedTime += platform::Time::unscaledDeltaTime();
    co_await platform::NextFrame{};
  }
}

}  // namespace nimbrel
