#pragma once

#include "platform/scene/component.h"

namespace nimbrel::platform {

/// What the world is drawn from, in sorting order (higher on top). Each kind carries a tag:
/// the draw walk tells them apart by it, where a cast per object would search its class's
/// bases every frame.
class Drawable : public Component {
 public:
  enum class Kind { Sprite, Line, Text, Particles };
  int sortingOrder = 0;
  Kind drawKind() const { return kind_; }

 protected:
  explicit Drawable(Kind kind, int order = 0) : sortingOrder(order), kind_(kind) {}

 private:
  Kind kind_;
};

}  // namespace nimbrel::platform
