/*
 * Floor cuts an amount down to what the letter notation can show with one decimal, and these tests
 * pin that with fixed rows, powers of ten, random values and the limits of double. Some results
 * also go through LetterNotationSystem::FormatNumber, because the two have to agree on where the
 * letter units begin.
 */
#include "economy/nearest_flooring_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "economy/letter_notation_system.h"

namespace nimbrel {
namespace {

// Below 1000 the fraction is dropped. From 1000 on, the step is a tenth of the letter unit: 12345
// has the unit 1000 and the step 100, so it becomes 12300, and 1234567 with the step 100000
// becomes 1200000.
TEST(NearestFlooringSystem, FloorsTheWorkedExamples) {
  const struct {
    double value;
    double floored;
  } rows[] = {
      {0.5, 0},
      {1, 1},
      {9.99, 9},
      {10.5, 10},
      {999.9, 999},
      {1000, 1000},
      {1234, 1200},
      {12345, 12300},
      {123456, 123400},
      {1000000, 1000000},
      {1234567, 1200000},
      {2500000.7, 2500000},
      {98765432, 98700000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(NearestFlooringSystem::Floor(r.value), r.floored);
  }
}

TEST(NearestFlooringSystem, FlooredAmountsShowWithOneDecimal) {
  const struct {
    double value;
    const char* text;
  } rows[] = {{1234, "1.2k"}, {12345, "12.3k"}, {98765432, "98.7m"}, {123456, "123.4k"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(LetterNotationSystem::FormatNumber(NearestFlooringSystem::Floor(r.value), 3), r.text);
  }
}

TEST(NearestFlooringSystem, PowersOfTenStayAndNothingBelowOneSurvives) {
  // Powers of ten up to 1e18 are exact in a double, so the loop can compare for equality.
  for (double p = 1.0; p <= 1e18; p *= 10.0) {
    SCOPED_TRACE(p);
    EXPECT_EQ(NearestFlooringSystem::Floor(p), p);
  }
  for (double v : {0.0, 0.25, 0.999, -0.5, -1.0, -1234.0, -1e300}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(NearestFlooringSystem::Floor(v), 0.0);
  }
}

TEST(NearestFlooringSystem, NeverRisesAndKeepsAtMostFourLeadingDigits) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> exponent(0.0, 18.9);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::pow(10.0, exponent(gen));
    const double f = NearestFlooringSystem::Floor(v);
    SCOPED_TRACE(std::to_string(v));
    ASSERT_LE(f, v);
    ASSERT_GT(f, 0.0);
    if (v >= 1000.0) {
      // What is dropped is less than a tenth of the letter unit.
      const double unit = std::pow(1000.0, std::floor(std::log10(v) / 3.0 - 1e-12));
      // The small factor leaves room for rounding in the floating-point division and subtraction.
      ASSERT_LT(v - f, unit / 10.0 * (1.0 + 1e-9));
      const std::string shown = LetterNotationSystem::FormatNumber(f, 3);
      const size_t dot = shown.find('.');
      if (dot != std::string::npos) {
        // The first character after the dot that is not a digit must stand two places on, which
        // means exactly one decimal. In 12.3k the dot is at 2 and the k at 4.
        ASSERT_EQ(shown.find_first_not_of("0123456789", dot + 1), dot + 2) << shown;
      }
    }
  }
}

TEST(NearestFlooringSystem, InfinityStaysInfinite) {
  EXPECT_EQ(NearestFlooringSystem::Floor(std::numeric_limits<double>::infinity()),
            std::numeric_limits<double>::infinity());
  // The largest double is about 179.769e306. With the unit 1e306 the step is 1e305, which leaves
  // 1797 steps.
  EXPECT_EQ(NearestFlooringSystem::Floor(std::numeric_limits<double>::max()), 1797e305);
}

}  // namespace
}  // namespace nimbrel
