#pragma once

#include <cstdint>
#include <string>

#include "battle/entity.h"
#include "platform/base/math.h"
#include "platform/base/static_reset.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The player's ship. Its stats come from the saved hero card level at prepare(); it owns the
/// invulnerability, boost and quick-move routines. Layout: child 2 carries the ship's sprite
/// and a Rotator.
class Vantor : public Entity {
 public:
  static constexpr int32_t MAX_SKIN_LVL = 195;
  /// A new ship skin every this many levels, up to MAX_SKIN_LVL.
  static constexpr int32_t LEVELS_PER_SKIN = 5;
  inline static const std::string KITE_NAME = "Kite";

  inline static platform::Ref<Vantor> I;
  inline static bool isDestroying = false;
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// The hit-point bar; its width when a battle is prepared is the full bar.
  platform::Ref<platform::RectTransform> healthBar;
  int64_t startHp = 0;
  float hpToBar = 0.0f;
  int64_t damage = 0;
  float bulletSpeed = 0.0f;
  float shootDelay = 0.0f;
  bool isBonusTriggered = false;
  platform::RoutineHandle boostCo;
  platform::RoutineHandle invulnerabilityCo;
  platform::Ref<platform::GameObject> bonusEffect;

  /// Full hit points of a battle at a hero card level.
  static int64_t hpAt(int32_t level);
  /// Seconds between two shots at a hero card level.
  static float shootDelayAt(int32_t level);
  /// Damage of one bullet at a hero card level.
  static int64_t damageAt(int32_t level);
  /// Derives the battle's stats from the saved level and configures the gun.
  void prepare();
  /// Loses hit points, or is destroyed by a hit that would leave none; ignored while invulnerable.
  void takeDamage(int64_t damage) override;
  /// Hides the ship and ends the battle as a loss; once until the ship is active again.
  void destroy() override;
  /// Full hit points, shown again.
  void revive();
  /// Call after the hero card saved its new level.
  void upgrade();
  /// Starts invulnerability for time seconds unless it already runs.
  void getInvulnerability(float time);
  /// Starts the ring-gun boost, or restarts the 5 s of a running one.
  void getBoostAbility();
  /// The quick move to endPos (0.9 s of real time), not started: start it on the caller.
  platform::Routine quickMove(platform::Vec3 endPos);

  /// The current hit points.
  int64_t getHp() const { return hp; }

  void awake() override;
  void start() override;
  void onEnable() override;
  void onTriggerEnter(platform::GameObject& other) override;

 private:
  void setHpToBar();
  void updateHpBar();
  void loadHeroSkin(int32_t lvl);
  void loadBulletSkin(double lvl);
  void installSimpleGun();
  void setRotationSpeed(float speed);
  void createChildEffect(const std::string& path);
  platform::Routine invulnerability(float time);
  platform::Routine boost();
  void stopInvulnerability(platform::SpriteRenderer* sr, platform::Color defaultColor);
  void stopBonus(platform::GameObject* effect);
};

}  // namespace nimbrel
