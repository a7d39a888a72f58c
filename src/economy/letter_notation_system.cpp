#include "economy/letter_notation_system.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "common/numbers.h"
#include "platform/base/decimal_text.h"

namespace nimbrel {

namespace {

// A positive number as decimal digits: digits[0] stands for 10^exp10. No digits means zero.
struct Decimal {
  std::string digits;
  int exp10 = 0;
};

// Every double has a finite decimal expansion of at most 767 significant digits, so this many
// digits are exact and the rounding below sees the true value.
constexpr int kExactDigits = 767;

Decimal exactDecimal(double s) {
  const std::string digits = platform::scientificText(s, kExactDigits);
  const std::string_view text(digits);
  const size_t e = text.find('e');
  Decimal d;
  for (char c : text.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  d.exp10);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

// Keeps the first `count` digits, rounding half away from zero; a carry may add a digit in front.
void roundToDigits(Decimal& d, int count) {
  if (count < 0) {
    d.digits.clear();
    return;
  }
  const auto keep = static_cast<size_t>(count);
  if (d.digits.size() <= keep) return;
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    size_t i = keep;
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp10;
    } else {
      ++d.digits[i - 1];
    }
  }
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

std::string toText(const Decimal& d) {
  if (d.digits.empty()) return "0";
  std::string whole;
  std::string fraction;
  if (d.exp10 < 0) {
    whole = "0";
    fraction = std::string(static_cast<size_t>(-d.exp10 - 1), '0') + d.digits;
  } else {
    const auto wholeDigits = static_cast<size_t>(d.exp10) + 1;
    whole = d.digits.substr(0, std::min(wholeDigits, d.digits.size()));
    if (whole.size() < wholeDigits) whole.append(wholeDigits - whole.size(), '0');
    if (d.digits.size() > wholeDigits) fraction = d.digits.substr(wholeDigits);
  }
  return fraction.empty() ? whole : whole + "." + fraction;
}

std::string unitText(int32_t u) {
  const auto it = LetterNotationSystem::units.find(u);
  if (it != LetterNotationSystem::units.end()) return it->second;
  const int32_t n = u - static_cast<int32_t>(LetterNotationSystem::units.size());
  return {static_cast<char>(LetterNotationSystem::charA + n / 26),
          static_cast<char>(LetterNotationSystem::charA + n % 26)};
}

}  // namespace

std::string LetterNotationSystem::FormatNumber(double value, int32_t precision) {
  if (!(value >= 1.0)) return "0";
  // An infinite amount shows as the largest finite one rather than as nonsense.
  value = std::min(value, std::numeric_limits<double>::max());
  const int32_t u = toInt32Saturated(std::log(value) / std::log(1000.0));
  const double s = value / std::pow(1000.0, static_cast<double>(u));
  Decimal d = exactDecimal(s);
  roundToDigits(d, 15);
  roundToDigits(d, d.exp10 + 1 + std::max(precision, 0));
  return toText(d) + unitText(u);
}

}  // namespace nimbrel
