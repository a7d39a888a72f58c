#pragma once

#include <charconv>
#include <cstdio>
#include <string>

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

}  // namespace nimbrel::platform
