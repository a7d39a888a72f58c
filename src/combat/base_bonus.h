#pragma once

#include "battle/strategies.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// Base of the bonus strategies: the bonus look, which does not change with damage.
/// Add it to the enemy's own object.
class BaseBonus : public platform::Component, public IBonusable {
 public:
  platform::Component* strategyComponent() override { return this; }
  /// The normal material and the bonus sprite (entry 4 of the enemy type's sheet).
  void setBonusSkin() override;
  void updateBonusSkin() override {}
  void spawnBonus() override = 0;
};

}  // namespace nimbrel
