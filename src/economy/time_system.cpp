/*
 * Keeps the moment of leaving as ISO 8601 UTC text and derives the absence by subtracting it from
 * the current time.
 */
#include "economy/time_system.h"

#include "common/numbers.h"
#include "economy/save_keys.h"
#include "platform/scene/services.h"

namespace nimbrel {

void TimeSystem::setAbsencePoint() {
  auto& store = platform::store();
  store.setString(save_keys::LAST_SESSION_TIME,
                  platform::Clock::formatIso8601(platform::clock().nowUtcSeconds()));
  store.save();
}

std::optional<int32_t> TimeSystem::getAbsenceTime() {
  auto& store = platform::store();
  if (!store.hasKey(save_keys::LAST_SESSION_TIME)) return 0;
  const auto point = platform::Clock::parseIso8601(store.getString(save_keys::LAST_SESSION_TIME));
  if (!point) return std::nullopt;
  // Saturated, so a point very far in the past or future gives an int32_t limit instead of
  // overflowing.
  return toInt32Saturated(platform::clock().nowUtcSeconds() - static_cast<double>(*point));
}

}  // namespace nimbrel
