#pragma once

#include "battle/strategies.h"
#include "platform/scene/component.h"

namespace nimbrel {

/// A move strategy that never moves.
class NoMove : public platform::Component, public IMovable {
 public:
  platform::Component* strategyComponent() override { return this; }
  void move() override {}
};

}  // namespace nimbrel
