#include "economy/level_bar.h"

#include <string>

#include "economy/data.h"
#include "economy/level.h"

namespace nimbrel {

namespace {
constexpr size_t kSlots = 5;
}

void LevelBar::refresh() {
  for (auto& slot : levels)
    if (slot && !slot->activeSelf()) slot->setActive(true);

  // No slot may stand for a level below 1 or above the last one.
  const int32_t level = Data::gameLevel;
  if (level == 1) {
    hideSlot(0);
    hideSlot(1);
  } else if (level == 2) {
    hideSlot(0);
  } else if (level == Level::MAX_LEVEL - 1) {
    hideSlot(4);
  } else if (level == Level::MAX_LEVEL) {
    hideSlot(3);
    hideSlot(4);
  }

  // Hidden slots get their numbers too.
  for (size_t i = 0; i < kSlots && i < levelFields.size(); ++i)
    if (levelFields[i])
      levelFields[i]->setText(std::to_string(int64_t{level} - 2 + static_cast<int64_t>(i)));
}

void LevelBar::hideSlot(size_t index) {
  if (index < levels.size() && levels[index]) levels[index]->setActive(false);
}

}  // namespace nimbrel
