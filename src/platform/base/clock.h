#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nimbrel::platform {

/// The current UTC time, replaceable in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since 1970-01-01T00:00:00Z, with the fraction.
  virtual double nowUtcSeconds() const = 0;

  /// "2026-12-22T10:00:00Z": the time floored to whole seconds, clamped to the years 0000-9999
  /// (NaN gives the epoch), so the result always parses back.
  static std::string formatIso8601(double utcSeconds);
  /// Reads the form formatIso8601 writes; empty for anything else.
  static std::optional<int64_t> parseIso8601(const std::string& text);
};

/// The system's clock.
class SystemClock : public Clock {
 public:
  double nowUtcSeconds() const override;
};

/// A clock that stands still until a test moves it.
class FakeClock : public Clock {
 public:
  explicit FakeClock(double start = 1798192800.0) : now_(start) {}
  double nowUtcSeconds() const override { return now_; }
  void set(double utcSeconds) { now_ = utcSeconds; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_;
};

}  // namespace nimbrel::platform
