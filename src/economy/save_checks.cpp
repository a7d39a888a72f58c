#include "economy/save_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/numbers.h"
#include "economy/card.h"
#include "economy/decimal_parse.h"
#include "economy/energy.h"
#include "economy/level.h"
#include "economy/save_keys.h"
#include "platform/base/decimal_text.h"
#include "platform/base/log.h"

namespace nimbrel {

namespace {

using ValueType = platform::SettingsStore::ValueType;

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

/// What a kept value must be. `absent` is what its reader takes when the key is missing; a value
/// that cannot be read as a number at all is repaired to that, held to the range.
struct Rule {
  const char* key;
  ValueType type;
  int64_t min = 0;
  int64_t max = 0;
  int64_t absent = 0;
};

// FirstLaunch is only tested for presence, so whatever it holds is sound.
constexpr Rule kRules[] = {
    {save_keys::GAME_LEVEL, ValueType::Int, 1, Level::MAX_LEVEL},
    {save_keys::MONEY, ValueType::Long, 0, kInt64Max},
    {save_keys::ENERGY, ValueType::Int, 0, Energy::MAX_ENERGY},
    {save_keys::VANTOR, ValueType::Long, 0, kInt64Max},
    {save_keys::ORB, ValueType::Long, 0, kInt64Max},
    {save_keys::EARNINGS, ValueType::Long, 0, kInt64Max},
    {save_keys::VANTOR_LEVEL, ValueType::Int, 1, Card::MAX_LEVEL},
    {save_keys::ORB_LEVEL, ValueType::Int, 1, Card::MAX_LEVEL},
    {save_keys::EARNINGS_LEVEL, ValueType::Int, 1, Card::MAX_LEVEL},
    {save_keys::VANTOR_SPEED, ValueType::Int, kInt32Min, kInt32Max},
    {save_keys::ORB_SPEED, ValueType::Int, kInt32Min, kInt32Max},
    {save_keys::MUSIC_STATE, ValueType::Bool, 0, 1},
    {save_keys::SOUND_STATE, ValueType::Bool, 0, 1},
    {save_keys::VIBRATION_STATE, ValueType::Bool, 0, 1},
    {save_keys::SUSPENDED_EARNINGS, ValueType::Long, 0, kInt64Max},
    {save_keys::LAST_SESSION_TIME, ValueType::Text},
};

// The countdown is kept as the seconds from the absence point to the next unit: one unit at
// most, plus the time since the point (a unit refilled in the background is kept that way).
// Checked after the point, which may have been repaired to now.
Rule timerValueRule(const platform::SettingsStore& store, const platform::Clock& clock) {
  int64_t sincePoint = 0;
  if (store.typeOf(save_keys::LAST_SESSION_TIME) == ValueType::Text)
    if (auto point = platform::Clock::parseIso8601(store.getString(save_keys::LAST_SESSION_TIME)))
      sincePoint =
          std::max<int64_t>(0, toInt64Saturated(std::floor(clock.nowUtcSeconds())) - *point);
  const int64_t max = std::min(kInt32Max, Energy::ENERGY_REFRESH_TIME + sincePoint);
  return {save_keys::TIMER_VALUE, ValueType::Int, 0, max, Energy::ENERGY_REFRESH_TIME};
}

/// A number written as text, whole or not (" 5000 ", "12.7", "1e3"), truncated toward zero and
/// held to int64; empty for anything else. Written by hand, not by the locale's rules.
std::optional<int64_t> readNumberText(std::string_view text) {
  if (auto v = parseDecimal<int64_t>(text)) return v;
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  if (text.front() == '+') text.remove_prefix(1);
  const std::optional<double> v = platform::parseDouble(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return toInt64Saturated(*v);
}

/// The number a stored value stands for, whatever type it was kept with.
std::optional<int64_t> readNumber(const platform::SettingsStore& store, const Rule& rule,
                                  ValueType found) {
  switch (found) {
    case ValueType::Int:
      return store.getInt(rule.key);
    case ValueType::Long:
      return store.getLong(rule.key);
    case ValueType::Bool:
      return store.getBool(rule.key) ? 1 : 0;
    case ValueType::Text: {
      const std::string text = store.getString(rule.key);
      if (rule.type == ValueType::Bool && (text == "true" || text == "false"))
        return text == "true" ? 1 : 0;
      return readNumberText(text);
    }
    case ValueType::Missing:
      break;
  }
  return std::nullopt;
}

const char* typeName(ValueType type) {
  switch (type) {
    case ValueType::Int:
      return "int";
    case ValueType::Long:
      return "long";
    case ValueType::Bool:
      return "bool";
    case ValueType::Text:
    case ValueType::Missing:
      break;
  }
  return "text";
}

/// The stored value as the warning shows it: its type when it is not the expected one, text
/// quoted, cut short and kept printable.
std::string describe(const platform::SettingsStore& store, const Rule& rule, ValueType found) {
  std::string shown;
  if (found == ValueType::Int)
    shown = std::to_string(store.getInt(rule.key));
  else if (found == ValueType::Long)
    shown = std::to_string(store.getLong(rule.key));
  else if (found == ValueType::Bool)
    shown = store.getBool(rule.key) ? "true" : "false";
  else {
    std::string text = store.getString(rule.key);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    shown = "'" + text + "'";
  }
  return found == rule.type ? shown : std::string(typeName(found)) + " " + shown;
}

/// Repairs the values that need it, each with one warning; the store as found is kept first.
class Repairer {
 public:
  Repairer(platform::SettingsStore& store, const platform::Clock& clock)
      : store_(store), clock_(clock) {}

  void check(const Rule& rule) {
    const ValueType found = store_.typeOf(rule.key);
    if (found == ValueType::Missing) return;
    if (rule.type == ValueType::Text)
      checkTime(rule, found);
    else
      checkNumber(rule, found);
  }
  int repairs() const { return repairs_; }

 private:
  void checkNumber(const Rule& rule, ValueType found) {
    const std::optional<int64_t> number = readNumber(store_, rule, found);
    const int64_t sound = std::clamp(number.value_or(rule.absent), rule.min, rule.max);
    if (found == rule.type && number == sound) return;
    const bool isBool = rule.type == ValueType::Bool;
    begin(rule, found, isBool ? (sound != 0 ? "true" : "false") : std::to_string(sound));
    if (rule.type == ValueType::Int)
      store_.setInt(rule.key, static_cast<int32_t>(sound));
    else if (rule.type == ValueType::Long)
      store_.setLong(rule.key, sound);
    else
      store_.setBool(rule.key, sound != 0);
  }

  // The point must be in exactly the form it is written in. Anything else becomes now, an
  // absence of 0 s: left unreadable, no later time away would ever count.
  void checkTime(const Rule& rule, ValueType found) {
    if (found == ValueType::Text && platform::Clock::parseIso8601(store_.getString(rule.key)))
      return;
    const std::string now = platform::Clock::formatIso8601(clock_.nowUtcSeconds());
    begin(rule, found, "'" + now + "'");
    store_.setString(rule.key, now);
  }

  void begin(const Rule& rule, ValueType found, const std::string& used) {
    if (repairs_++ == 0) keepOriginal();
    platform::Log::warning(std::string("settings: '") + rule.key + "' held " +
                           describe(store_, rule, found) + ", using " + used);
  }

  void keepOriginal() {
    const std::string copy = store_.keepCopy();
    if (!copy.empty()) platform::Log::info("settings: the store as found is kept in " + copy);
  }

  platform::SettingsStore& store_;
  const platform::Clock& clock_;
  int repairs_ = 0;
};

}  // namespace

int checkSavedValues(platform::SettingsStore& store, const platform::Clock& clock) {
  platform::SettingsBatch batch(store);
  Repairer repairer(store, clock);
  for (const Rule& rule : kRules) repairer.check(rule);
  repairer.check(timerValueRule(store, clock));
  if (repairer.repairs() > 0) store.save();
  return repairer.repairs();
}

}  // namespace nimbrel
