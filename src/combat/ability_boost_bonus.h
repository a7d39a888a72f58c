#pragma once

#include "combat/base_bonus.h"

namespace nimbrel {

/// The boost bonus: its enemy's death starts or renews the hero's boost. Its destruction
/// removes the bonus marker, child 1 of its object.
class AbilityBoostBonus : public BaseBonus {
 public:
  void spawnBonus() override;
  void onDestroy() override;
};

}  // namespace nimbrel
