#pragma once

#include "battle/strategies.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// A find strategy that never changes the target.
class NoFind : public platform::Component, public IFindable {
 public:
  platform::Component* strategyComponent() override { return this; }
  void findEntity() override {}
};

}  // namespace nimbrel
