#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// Shown when Play is pressed without the energy for a battle: when the next unit comes, kept
/// up to date while it shows.
class EnergyWait : public platform::Component {
 public:
  platform::Ref<platform::UIText> field;
  /// Real seconds it stays up after the last refusal.
  float seconds = 3.0f;

  /// "next energy in 1:23" for that many seconds to the next unit.
  static std::string text(int32_t secondsToNext);

  /// Shows it (again) from now; nothing when no unit is on its way.
  void show();
  void update() override;

 private:
  bool redraw();
  float left_ = 0.0f;
};

}  // namespace nimbrel
