/*
 * Checks how UrlHandler::escape writes a query value: letters, digits and - _ . ~ stay, a blank
 * becomes "+", and other bytes become "%XX". A table fixes known results, and a random test sends
 * byte strings through escape and the strict reader unescape below, which have to give the
 * original back.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "platform/base/device_services.h"

namespace nimbrel::platform {
namespace {

// The text ends at its first NUL, so a NUL byte is left to the random test.
struct EscapeCase {
  const char* text;
  const char* escaped;
};

class UrlEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(UrlEscape, EscapesAQueryValue) {
  EXPECT_EQ(UrlHandler::escape(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    UrlHandler, UrlEscape,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"Nimbrel-2_x.y~z", "Nimbrel-2_x.y~z"},
                      EscapeCase{"Hi Velkor, ", "Hi+Velkor%2C+"}, EscapeCase{"a+b", "a%2Bb"},
                      EscapeCase{"100%", "100%25"},
                      EscapeCase{"a&b=c?d#e/f", "a%26b%3Dc%3Fd%23e%2Ff"},
                      EscapeCase{"caf\xc3\xa9", "caf%C3%A9"},  // é
                      EscapeCase{"\xe2\x82\xac"
                                 "5",
                                 "%E2%82%AC5"},                        // €
                      EscapeCase{"\xf0\x9f\x9a\x80", "%F0%9F%9A%80"},  // a rocket
                      EscapeCase{"tab\there\nnew", "tab%09here%0Anew"}),
    [](const auto& info) {
      // The escaped form with everything but letters and digits as "_".
      std::string name = *info.param.escaped ? info.param.escaped : "Empty";
      // GoogleTest takes only letters, digits and underscores in these names, and no two may be
      // equal. A new row must therefore still differ from the others after this replacement.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Reads the form escape() writes: "+" is a blank, "%XX" a byte in upper-case hex.
std::optional<std::string> unescape(const std::string& s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the string: for "%4" the size is 2 and i + 2 is 2, so it is
      // refused.
      if (i + 2 >= s.size()) return std::nullopt;
      const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%2B" gives 2 * 16 + 11 = 43, which is "+".
      out += char(hi * 16 + lo);
      i += 2;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
               c == '~') {
      out += c;
    } else {
      return std::nullopt;  // a character a query value may not carry as it is
    }
  }
  return out;
}

TEST(UrlHandler, EveryByteStringComesBackAndPlusOnlyStandsForABlank) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  for (int run = 0; run < 2000; ++run) {
    std::string text;
    // Every third run draws only blanks, pluses and percent signs, the characters most easily
    // mixed up, which are rare among random bytes.
    for (int n = length(gen); n > 0; --n)
      text += char(run % 3 == 0 ? " +%"[byte(gen) % 3] : byte(gen));
    const std::string escaped = UrlHandler::escape(text);
    EXPECT_EQ(unescape(escaped), text);
    size_t blanks = 0, pluses = 0;
    for (char c : text) blanks += c == ' ';
    for (char c : escaped) pluses += c == '+';
    // A literal "+" has to be written as "%2B", so the pluses in the result count the blanks of
    // the text and nothing else.
    EXPECT_EQ(pluses, blanks) << escaped;
  }
}

}  // namespace
}  // namespace nimbrel::platform
