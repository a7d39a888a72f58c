#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace nimbrel {

/// The short letter notation of amounts: "1.234k", "12.346m", "25aa".
class LetterNotationSystem {
 public:
  static constexpr int32_t charA = 97;
  /// The decimals the game shows its amounts with.
  static constexpr int32_t SHOWN_DECIMALS = 3;
  inline static const std::map<int32_t, std::string> units = {
      {0, ""}, {1, "k"}, {2, "m"}, {3, "b"}, {4, "t"}};

  /// value over the largest power of 1000 that fits, with at most precision decimals and "."
  /// whatever the locale, followed by its unit; "0" for anything below 1.
  static std::string FormatNumber(double value, int32_t precision);
};

}  // namespace nimbrel
