#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel::layout {

/// An icon and a left-aligned amount kept centred together on their parent's middle, whatever
/// the amount's width: "12k" and "987.6k" both sit in the middle of the panel.
class CentredRow : public platform::Component {
 public:
  platform::Ref<platform::RectTransform> icon;
  platform::Ref<platform::UIText> text;
  float gap = 20.0f;  // canvas units
  /// Places both; also each frame after the amount may have changed.
  void place();
  void lateUpdate() override { place(); }
};

}  // namespace nimbrel::layout
