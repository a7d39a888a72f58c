#pragma once

#include "combat/base_bonus.h"

namespace nimbrel {

/// Reserved for a money bonus; grants nothing and nothing installs it.
class MoreMoneyBonus : public BaseBonus {
 public:
  void spawnBonus() override {}
};

}  // namespace nimbrel
