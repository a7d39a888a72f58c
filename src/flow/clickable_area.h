#pragma once

#include "platform/component.h"
#include "platform/static_reset.h"

namespace nimbrel {

/// The play area: a press on it raises the flag the orb reads.
class ClickableArea : public platform::Component {
 public:
  inline static bool isClicked = false;
  static void resetStatics() { isClicked = false; }
  inline static const platform::StaticReset staticReset_{&resetStatics};
  bool onPointerDown() override {
    isClicked = true;
    return true;
  }
};

}  // namespace nimbrel
