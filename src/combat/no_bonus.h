#pragma once

#include "combat/base_bonus.h"

namespace nimbrel {

/// No bonus: the death gives only the reward.
class NoBonus : public BaseBonus {
 public:
  void spawnBonus() override {}
};

}  // namespace nimbrel
