#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/services.h"

namespace nimbrel {

/// Reminders scheduled while the game is away.
class NotificationSystem : public platform::Component {
 public:
  struct Notification {
    std::string title;
    std::string message;
  };
  static const std::array<Notification, 6> notifications;

  /// Schedules count x freq reminders; count is capped at the number of texts.
  static void send(int32_t count, int32_t freq);
  static void cancelAll();
  /// Forward Fisher-Yates with the engine's random source.
  template <class T>
  static void shuffle(std::vector<T>& array) {
    int32_t n = int32_t(array.size());
    for (int32_t i = 0; i < n; ++i) {
      int32_t j = platform::random().range(i, n);
      std::swap(array[size_t(i)], array[size_t(j)]);
    }
  }
};

}  // namespace nimbrel
