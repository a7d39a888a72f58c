#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

namespace nimbrel {

/// Reads a whole decimal number such as " +42 " or "-7": white space around it and one leading
/// sign are allowed, nothing else. Empty when the text is not such a number or is out of T's range.
template <class T>
requires std::is_integral_v<T> && std::is_signed_v<T> std::optional<T> parseDecimal(
    std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  // from_chars takes the minus itself, which keeps the most negative value in range.
  size_t digitsAt = 0;
  if (text.front() == '+')
    text.remove_prefix(1);
  else if (text.front() == '-')
    digitsAt = 1;
  if (text.size() == digitsAt) return std::nullopt;
  for (size_t i = digitsAt; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace nimbrel
