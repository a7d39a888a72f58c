#pragma once

#include "platform/base/static_reset.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/routine.h"

namespace nimbrel {

/// Start-up of the hub and its refresh each time it becomes active.
class MainController : public platform::Component {
 public:
  inline static platform::Ref<MainController> I;
  static void resetStatics() { I.reset(); }
  inline static const platform::StaticReset staticReset_{&resetStatics};

  void awake() override;
  void onEnable() override;
  void start() override;

 private:
  platform::Routine enableInput(float delay);
};

}  // namespace nimbrel
