/*
 * Checks how numbers are shortened to text with a unit suffix. A value is divided by the largest
 * fitting power of 1000, rounded to at most the given number of decimals, and stripped of trailing
 * zeros. The units run k, m, b, t and then the letter pairs from aa. The tables pin rounding and
 * unit choice, and the last test shows that the result does not depend on the process locale.
 */
#include "economy/letter_notation_system.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <string>

namespace nimbrel {
namespace {

struct Row {
  double value;
  // The largest number of decimals, not a fixed one: 1500 with 3 gives 1.5k.
  int32_t precision;
  const char* text;
};

// The unit is chosen before rounding and not revised after it, so 999999 with one decimal gives
// 1000k, not 1m.
TEST(LetterNotationSystem, FormatsTheWorkedExamples) {
  const Row rows[] = {
      {0.5, 3, "0"},
      {-5, 3, "0"},
      {1, 3, "1"},
      {18, 3, "18"},
      {999, 3, "999"},
      {1000, 3, "1k"},
      {1234, 3, "1.234k"},
      {1500, 3, "1.5k"},
      {999999, 3, "999.999k"},
      {999999, 1, "1000k"},
      {12345678, 3, "12.346m"},
      {1e12, 3, "1t"},
      {1e15, 3, "1aa"},
      {2.5e16, 3, "25aa"},
      {9.2e18, 3, "9.2ab"},
      {2e93, 3, "2ba"},
      {123.456789, 1, "123.5"},
      {1249, 1, "1.2k"},
      {1250, 1, "1.3k"},
      {987654, 1, "987.7k"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(LetterNotationSystem::FormatNumber(r.value, r.precision), r.text);
  }
}

TEST(LetterNotationSystem, RoundsHalfAwayFromZeroAfterFifteenDigits) {
  // 1.0005 and 1.2345 lie just below the half in binary; taken to 15 digits first they are
  // exact halves, which round up. Ties go up, not to the even neighbour.
  const Row rows[] = {
      {1.0005, 3, "1.001"}, {1234.5, 3, "1.235k"}, {1500, 0, "2k"},    {2500, 0, "3k"},
      {2.5, 0, "3"},        {999.9996, 3, "1000"}, {1000000, 3, "1m"}, {1e18, 3, "1ab"},
      {1e90, 3, "1az"},     {1e96, 3, "1bb"},      {1.5e9, 3, "1.5b"}, {42.10, 5, "42.1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(LetterNotationSystem::FormatNumber(r.value, r.precision), r.text);
  }
}

TEST(LetterNotationSystem, TwoLetterUnitsCoverEveryDouble) {
  // aa stands for 1e15 and each pair is 1000 times the one before. 1e306 is 97 steps further, and
  // 97 = 3 * 26 + 19 gives the letters d and t.
  EXPECT_EQ(LetterNotationSystem::FormatNumber(std::numeric_limits<double>::max(), 3), "179.769dt");
  EXPECT_EQ(LetterNotationSystem::FormatNumber(9223372036854775807.0, 3), "9.223ab");
}

// The test for below one comes before rounding: 0.999999999 gives 0 even at precision 0, where
// rounding would make it 1.
TEST(LetterNotationSystem, EverythingBelowOneIsZero) {
  const double values[] = {
      0.0,    -0.0, 0.5,  0.999999999, 1e-300,
      5e-324, -1.0, -5.0, -1e18,       -std::numeric_limits<double>::infinity()};
  for (int32_t precision : {0, 1, 3, 6}) {
    for (double v : values) {
      SCOPED_TRACE(std::to_string(v) + " precision " + std::to_string(precision));
      EXPECT_EQ(LetterNotationSystem::FormatNumber(v, precision), "0");
    }
  }
}

// Restores the C and C++ locales a test changed.
class LocaleGuard {
 public:
  // A later setlocale call may overwrite the text the query returns, so it is kept as a copy.
  LocaleGuard() : c_(std::setlocale(LC_ALL, nullptr)), cpp_(std::locale()) {}
  ~LocaleGuard() {
    std::setlocale(LC_ALL, c_.c_str());
    std::locale::global(cpp_);
  }

 private:
  std::string c_;
  std::locale cpp_;
};

TEST(LetterNotationSystem, UsesAPointUnderACommaLocale) {
  LocaleGuard guard;
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  }
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // setlocale changes only the C functions; C++ streams created later take their locale from this
  // global one.
  std::locale::global(std::locale(chosen));
  char probe[16];
  // Without a comma actually in use, the checks below would pass and prove nothing.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the locale is not in effect";

  EXPECT_EQ(LetterNotationSystem::FormatNumber(1234, 3), "1.234k");
  EXPECT_EQ(LetterNotationSystem::FormatNumber(123.456789, 1), "123.5");
  EXPECT_EQ(LetterNotationSystem::FormatNumber(1234567, 3), "1.235m");
}

}  // namespace
}  // namespace nimbrel
