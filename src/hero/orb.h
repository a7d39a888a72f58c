#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/static_reset.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// The orb: circles its orbit, follows the finger while the play area is pressed and snaps
/// back onto the orbit when released. Layout: child 0 holds its particle effects; child 5 of
/// child 0 shows the level's gradient.
class Orb : public platform::Component {
 public:
  static constexpr int32_t MAX_SKIN_LVL = 100;
  static constexpr float SPEED = 50.0f;
  /// World units per second under keys or a stick pushed all the way: the field's width in
  /// about half a second, its height in under a second. A finger is there at once, but a
  /// player on keys must also be able to stop on a target: this crosses to any enemy before
  /// its bullet reaches the ship, and still stops within an enemy's width at a key's release.
  static constexpr float KEY_SPEED = 12.0f;
  static constexpr float MIN_ORBIT_RADIUS = 1.0f;
  static constexpr float MAX_ORBIT_RADIUS = 4.0f;
  static constexpr float DIST_FROM_CAMERA = 9.5f;

  inline static platform::Ref<Orb> I;
  inline static bool isFollowing = false;
  static void resetStatics();
  inline static const platform::StaticReset staticReset_{&resetStatics};

  /// The orbit centre; carries the Rotator that turns it.
  platform::Ref<platform::GameObject> orbit;
  /// Colours by level; at least 11.
  std::vector<platform::Gradient> gradients;

  /// Copies the saved orb damage for the coming battle.
  void prepare();
  /// Puts the orb back onto its orbit, at the minimum radius or at its distance (1 to 4).
  void backToOrbit(bool isMinRadius);
  /// Puts the orb's particle effects on real time (true) or game time (false).
  void fix(bool useUnscaledTime);
  /// Call after the orb card saved its new level; the orb must be on its orbit.
  void upgrade();
  /// One smoothing step toward the world point under the finger.
  void followTouch();
  /// One step of the held steering of keys or a stick (screen axes, length up to 1), kept on
  /// the screen.
  void followSteering(platform::Vec2 steering);
  /// A local position on the orbit in the quarter where the orb is now.
  platform::Vec3 getRandomPositionOnCircleEdge(bool isMinRadius);
  /// Shows the gradient of a level on the colour effect.
  void loadGragient(int32_t lvl);

  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;
  void onTriggerEnter(platform::GameObject& other) override;

 private:
  void setOrbitSpeed(float speed);
  bool steered_ = false;
};

}  // namespace nimbrel
