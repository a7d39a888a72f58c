#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace nimbrel {

/// A strategy that lives as a component on its actor's object.
class IActionable {
 public:
  virtual ~IActionable() = default;
  /// The component that implements the strategy (every implementation returns itself).
  virtual platform::Component* strategyComponent() = 0;
};

/// Decides where the actor's target is and whether it has one.
class IFindable : public IActionable {
 public:
  virtual void findEntity() = 0;
};

/// Moves the actor with respect to its target.
class IMovable : public IActionable {
 public:
  virtual void move() = 0;
};

/// Fires at the actor's target.
class IShootable : public IActionable {
 public:
  virtual void shoot() = 0;
};

/// What an enemy's death gives beyond its reward, and how a bonus enemy looks.
class IBonusable {
 public:
  virtual ~IBonusable() = default;
  /// The component that implements the bonus (every implementation returns itself).
  virtual platform::Component* strategyComponent() = 0;
  virtual void setBonusSkin() = 0;
  virtual void updateBonusSkin() = 0;
  virtual void spawnBonus() = 0;
};

/// An installed strategy, held through its component so that it reads empty once destroyed.
template <class Strategy>
class StrategyRef {
 public:
  StrategyRef() = default;
  StrategyRef(Strategy* s) : component_(s ? s->strategyComponent() : nullptr) {}  // NOLINT

  Strategy* get() const { return dynamic_cast<Strategy*>(component_.get()); }
  Strategy* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  platform::Component* component() const { return component_.get(); }

 private:
  platform::Ref<platform::Component> component_;
};

}  // namespace nimbrel
