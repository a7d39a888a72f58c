#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/ui.h"

namespace nimbrel {

/// The hub's five-slot level bar; slot i stands for the level gameLevel - 2 + i.
class LevelBar : public platform::Component {
 public:
  /// At least five slot objects, in order.
  std::vector<platform::Ref<platform::GameObject>> levels;
  /// At least five labels; levelFields[i] is the number on slot i.
  std::vector<platform::Ref<platform::UIText>> levelFields;

  /// Redraws the bar from the current game level.
  void refresh();

 private:
  void hideSlot(size_t index);
};

}  // namespace nimbrel
