#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/component.h"

namespace nimbrel {

/// The game level, 1 to MAX_LEVEL, and the entry point a control can set it through.
class Level : public platform::Component {
 public:
  static constexpr int32_t MAX_LEVEL = 1000;

  /// Call when a battle is won: one level up (never past MAX_LEVEL) and saved; the bar is not
  /// redrawn.
  static void add();
  static void load();
  static void save();
  /// Redraws the scene's level bar, if there is one.
  static void refreshBar();
  static int32_t getValue();
  /// Sets the level from decimal text, held to 1..MAX_LEVEL; text that is not an int32 changes
  /// nothing.
  static void set(const std::string& arg);

  /// For controls of the layout: same as set.
  void onSet(const std::string& arg);
};

}  // namespace nimbrel
