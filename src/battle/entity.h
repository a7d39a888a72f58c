#pragma once

#include <cstdint>

#include "battle/strategies.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// An actor of a battle (the hero or an enemy): hit points and a target, with finding, moving
/// and shooting delegated to strategy components on its own object. Install all three before
/// the actor's first frame in a battle.
class Entity : public platform::Component {
 public:
  platform::Vec3 target;
  bool hasTarget = false;
  bool canShoot = false;

  /// Runs the installed find strategy; the frame loop calls it while a battle runs.
  void findEntity();
  /// Runs the installed move strategy, after findEntity.
  void move();
  /// Runs the installed shoot strategy, once per physics step.
  void shoot();
  /// Pass a strategy component added to this object; the replaced one's component is destroyed
  /// at the end of the frame.
  void SetFindBehaviour(IFindable* newFindBehaviour);
  /// Pass a strategy component added to this object; the replaced one's component is destroyed.
  void SetMoveBehaviour(IMovable* newMoveBehaviour);
  /// Pass a strategy component added to this object; the replaced one's component is destroyed.
  void SetShootBehaviour(IShootable* newShootBehaviour);

  /// Loses hit points or dies; each actor decides how.
  virtual void takeDamage(int64_t damage) = 0;
  /// The actor's death.
  virtual void destroy() = 0;

  /// Finds and moves every frame while a battle is up and not paused.
  void update() override;
  /// Shoots every physics step while a battle is up and not paused.
  void fixedUpdate() override;

 protected:
  int64_t hp = 0;
  StrategyRef<IFindable> findBehaviour;
  StrategyRef<IMovable> moveBehaviour;
  StrategyRef<IShootable> shootBehaviour;

  /// Destroys the old strategy's component unless it is the new one.
  static void replaceStrategy(platform::Component* old, platform::Component* fresh);

 private:
  static bool isDriven();
};

}  // namespace nimbrel
