#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// The overlay that asks before the game closes.
class QuitController : public platform::Component {
 public:
  /// Ends the run, as closing the window does: everything is saved already.
  void onQuit();
  /// Back to the hub.
  void onStay();
};

}  // namespace nimbrel
