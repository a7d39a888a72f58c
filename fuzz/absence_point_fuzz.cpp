// The stored absence point: read back as a date and time, and turned into the absence time with
// the text in the store, at clocks from the ordinary to the absurd.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/numbers.h"
#include "economy/time_system.h"
#include "fuzz_check.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/scene/scene.h"
#include "platform/store/memory_settings_store.h"

namespace {

using nimbrel::platform::Clock;

void checkParse(const std::string& text) {
  const std::optional<int64_t> point = Clock::parseIso8601(text);
  if (!point) return;
  // Only the one canonical form reads, so writing the point again gives the same text.
  FUZZ_CHECK(Clock::formatIso8601(double(*point)) == text);
}

void checkAbsence(const std::string& text) {
  const std::optional<int64_t> point = Clock::parseIso8601(text);
  const double clocks[] = {1798192800.0,
                           0.0,
                           -62167219200.0,
                           253402300799.0,
                           1e300,
                           -1e300,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double now : clocks) {
    nimbrel::platform::MemorySettingsStore store;
    nimbrel::platform::FakeClock clock(now);
    nimbrel::platform::Scene scene({.store = &store, .clock = &clock});
    scene.makeCurrent();
    store.setString("LastSessionTime", text);
    store.save();
    const std::optional<int32_t> absence = nimbrel::TimeSystem::getAbsenceTime();
    FUZZ_CHECK(absence.has_value() == point.has_value());
    if (point) FUZZ_CHECK(*absence == nimbrel::toInt32Saturated(now - double(*point)));
    // Taking a new point and reading it at once gives no absence, whatever was there before.
    if (now >= -62167219200.0 && now <= 253402300799.0) {
      nimbrel::TimeSystem::setAbsencePoint();
      FUZZ_CHECK(nimbrel::TimeSystem::getAbsenceTime() == std::optional<int32_t>(0));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nimbrel::platform::Log::setQuiet(true);
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkParse(text);
  checkAbsence(text);
  return 0;
}
