#pragma once

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"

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
