#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::platform {

/// v in scientific notation with `digits` digits after the point, exact and independent of the
/// locale ("1.500e+00").
inline std::string scientificText(double v, int digits) {
  std::string buf(size_t(digits) + 32, '\0');
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, digits);
  buf.resize(size_t(res.ptr - buf.data()));
#else
  // Older libc++ (the web build's) has no floating-point to_chars; its musl printf is exact and
  // knows only the C locale.
  const int n = std::snprintf(buf.data(), buf.size(), "%.*e", digits, v);
  buf.resize(n > 0 ? size_t(n) : 0);
#endif
  return buf;
}

/// The whole of `text` read as a decimal floating-point number, independent of the locale;
/// empty when it is not one.
inline std::optional<double> parseDouble(std::string_view text) {
  double v = 0.0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
#else
  // musl's strtod knows only the C locale, like from_chars.
  // strtod also takes spaces, a plus sign, hexadecimal and words such as "inf".
  if (text.empty() || text.front() == '+' ||
      text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
#endif
  return v;
}

}  // namespace nimbrel::platform
