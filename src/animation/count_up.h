#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

/// Shows an amount on a label that counts up to a rise once the coins that bring it have
/// flown in, and drops at once on a fall (a purchase). Writes the label after the frame's
/// updates, so the counter's own redraw never shows the new amount early.
class CountUp : public platform::Component {
 public:
  /// The amount to show at rest.
  std::function<int64_t()> value;
  /// How an amount reads; the same amount always reads the same.
  std::function<std::string(double)> format;
  platform::Ref<platform::UIText> field;
  /// Real seconds the coins fly before the count starts, and the count's length.
  float delay = 0.5f;
  float seconds = 0.7f;
  void lateUpdate() override;
  /// The amount on the label now.
  double shown() const { return shown_; }

 private:
  double shown_ = 0.0;
  // The text of the amount last formatted: an amount at rest is not formatted every frame.
  std::string text_;
  double textOf_ = 0.0;
  bool formatted_ = false;
  double from_ = 0.0;
  int64_t target_ = 0;
  float elapsed_ = 0.0f;
  bool begun_ = false;
};

}  // namespace nimbrel::layout
