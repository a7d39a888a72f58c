#pragma once

#include "platform/scene/component.h"

namespace nimbrel {

/// Lets scene data (the end of an effect's animation) remove the object it sits on.
class DestroyEvent : public platform::Component {
 public:
  /// Destroys the object that carries this component.
  void destroyEvent();
};

}  // namespace nimbrel
