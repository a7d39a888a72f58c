#pragma once

#include "battle/strategies.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// A shoot strategy that never fires.
class NoShoot : public platform::Component, public IShootable {
 public:
  platform::Component* strategyComponent() override { return this; }
  void shoot() override {}
};

}  // namespace nimbrel
