#pragma once

#include "platform/component.h"

namespace nimbrel {

/// The play area: a press on it raises the flag the orb reads.
class ClickableArea : public platform::Component {
 public:
  inline static bool isClicked = false;
  static void resetStatics() { isClicked = false; }
  bool onPointerDown() override {
    isClicked = true;
    return true;
  }
};

}  // namespace nimbrel
