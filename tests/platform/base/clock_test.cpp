/*
 * Checks the conversion between seconds since 1970 in UTC and text of the form
 * 2026-12-22T10:00:00Z, first with tables and then with sweeps and random edits. The tables fix
 * the results for known times, fractions, times out of range and malformed text. The later tests
 * feed the output of formatIso8601 to parseIso8601 and back, so that the two have to agree from
 * year 0000 to year 9999. The random edits come from a fixed seed, and the last test holds the
 * system clock against std::time.
 */
#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <random>
#include <string>

namespace nimbrel::platform {
namespace {

struct TimeText {
  double seconds;
  const char* text;
};

// The seconds are whole here, so the cast to int64_t loses nothing and one row serves both
// directions. The rows sit where calendar rules change: 2000 has a 29 February although it is a
// century, and the 2100 row follows a February of 28 days.
TEST(ClockIso8601, FormatsAndParsesKnownTimes) {
  const TimeText cases[] = {
      {0.0, "1970-01-01T00:00:00Z"},
      {951782400.0, "2000-02-29T00:00:00Z"},
      {1709164800.0, "2024-02-29T00:00:00Z"},
      {1709251199.0, "2024-02-29T23:59:59Z"},
      {1797933600.0, "2026-12-22T10:00:00Z"},
      {-1.0, "1969-12-31T23:59:59Z"},
      {-2208988800.0, "1900-01-01T00:00:00Z"},
      {4107542400.0, "2100-03-01T00:00:00Z"},
      {-62167219200.0, "0000-01-01T00:00:00Z"},
      {253402300799.0, "9999-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Clock::formatIso8601(c.seconds), c.text);
    EXPECT_EQ(Clock::parseIso8601(c.text), static_cast<int64_t>(c.seconds));
  }
}

// Rounding goes down, not towards zero: -0.5 belongs to the last second of 1969, where plain
// truncation would give 1970-01-01T00:00:00Z. In the same way -86400.25 becomes -86401, one second
// before 1969-12-31.
TEST(ClockIso8601, FormatFloorsTheFraction) {
  const TimeText cases[] = {
      {1797933600.9, "2026-12-22T10:00:00Z"}, {1797933600.0001, "2026-12-22T10:00:00Z"},
      {0.999, "1970-01-01T00:00:00Z"},        {-0.5, "1969-12-31T23:59:59Z"},
      {-86400.25, "1969-12-30T23:59:59Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Clock::formatIso8601(c.seconds), c.text);
  }
}

// NaN becomes the epoch, and everything else goes to the nearer end of the range. The last two
// rows lie exactly one second outside it, so they catch a bound that is off by one.
TEST(ClockIso8601, FormatClampsTimesWithoutAFourDigitYear) {
  const double inf = std::numeric_limits<double>::infinity();
  const TimeText cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "1970-01-01T00:00:00Z"},
      {inf, "9999-12-31T23:59:59Z"},
      {-inf, "0000-01-01T00:00:00Z"},
      {1e300, "9999-12-31T23:59:59Z"},
      {-1e300, "0000-01-01T00:00:00Z"},
      {253402300800.0, "9999-12-31T23:59:59Z"},
      {-62167219201.0, "0000-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Clock::formatIso8601(c.seconds), c.text);
  }
}

TEST(ClockIso8601, RejectsEverythingButTheExactForm) {
  const char* cases[] = {
      "",
      "garbage",
      "2026-13-01T00:00:00Z",
      "2026-00-01T00:00:00Z",
      "2026-01-00T00:00:00Z",
      "2026-01-32T00:00:00Z",
      "2026-02-29T00:00:00Z",  // 2026 is no leap year
      "2026-02-30T00:00:00Z",
      "1900-02-29T00:00:00Z",  // centuries are leap years only every 400 years
      "2026-04-31T00:00:00Z",
      "2026-12-22T24:00:00Z",
      "2026-12-22T10:60:00Z",
      "2026-12-22T10:00:60Z",
      "2026-12-22T10:00:00",
      "2026-12-22T10:00:00z",
      "2026-12-22T10:00:00+00:00",
      "2026-12-22T10:00:00ZZ",
      "2026-12-22T10:00:00Z ",
      " 2026-12-22T10:00:00Z",
      "2026-12-22 10:00:00Z",
      "2026-12-22t10:00:00Z",
      "2026-12-22T10:00:00.5Z",
      "2026-12-22T10:00Z",
      "2026-12-22",
      "12026-12-22T10:00:00Z",
      "99999999999-12-22T10:00:00Z",
      "+2026-12-22T10:00:00Z",
      "-2026-12-22T10:00:00Z",
      "2026--1-22T10:00:00Z",
      "2026-12--1T10:00:00Z",
      "2026-12-22T-1:00:00Z",
      "2026-1-22T10:00:00Z0",
      "2026-12-2 T10:00:00Z",
      "2026/12/22T10:00:00Z",
      "22.12.2026 10:00:00Z",
      "12/22/2026T10:00:00Z",
      "22/12/2026, 10:00:00",
      "Tue Dec 22 10:00:00 2026",
      "\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa6-12-22T10:00:00Z",  // Arabic-Indic digits
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Clock::parseIso8601(text).has_value());
  }
  // The explicit length of 21 keeps the NUL in the string. Built from a plain literal, the first
  // string would end before the NUL and be a valid time.
  EXPECT_FALSE(Clock::parseIso8601(std::string("2026-12-22T10:00:00Z\0", 21)).has_value());
  EXPECT_FALSE(Clock::parseIso8601(std::string("2026-12-22\0T10:00:00Z", 21)).has_value());
}

TEST(ClockIso8601, ParseOfFormatIsTheFlooredTime) {
  // Steps that are prime and fractional reach every month, day and second of day over the range.
  const double first = -62167219200.0;
  const double last = 253402300799.0;
  // The step is about 1131.3 days, so the range of 315569519999 seconds gives 3229 samples. The
  // count after the loop makes sure that the sweep really ran.
  const double step = 7919.0 * 86400.0 / 7.0 + 0.37;
  int checked = 0;
  for (double t = first; t <= last; t += step) {
    const std::string text = Clock::formatIso8601(t);
    const auto parsed = Clock::parseIso8601(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    // The floor matters for times before 1970, where the cast alone would cut towards zero and be
    // a second too late.
    ASSERT_EQ(*parsed, static_cast<int64_t>(std::floor(t))) << text;
    ++checked;
  }
  EXPECT_GT(checked, 3000);
}

TEST(ClockIso8601, ConsecutiveDaysFormatWithoutGaps) {
  // A wrong month length or leap rule shows as a skipped or repeated date.
  std::string previous = Clock::formatIso8601(-2208988800.0);
  // 200 * 366 days from 1900 reach into May 2100, so the walk passes the short Februaries of 1900
  // and 2100 and the long one of 2000.
  for (int day = 1; day < 200 * 366; ++day) {
    const std::string text = Clock::formatIso8601(-2208988800.0 + day * 86400.0);
    // All fields have a fixed width, so text order is time order and a repeated date fails here.
    ASSERT_LT(previous, text);
    ASSERT_EQ(text.substr(10), "T00:00:00Z");
    ASSERT_EQ(Clock::parseIso8601(text), static_cast<int64_t>(-2208988800.0 + day * 86400.0));
    previous = text;
  }
}

TEST(ClockIso8601, MutatedStringsParseOnlyWhenTheyFormatBackTheSame) {
  // Whatever the parser accepts must be exactly the form formatIso8601 writes.
  std::mt19937 random(20261222);
  const std::string alphabet("0123456789-:TZ+. tz\0\xff", 21);
  int accepted = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = Clock::formatIso8601(
        std::uniform_real_distribution<double>(-62167219200.0, 253402300799.0)(random));
    const int edits = std::uniform_int_distribution<int>(1, 3)(random);
    for (int e = 0; e < edits; ++e) {
      // The position may be one past the end, where an insertion appends. Erasing and replacing
      // skip it, so an edit can leave the text as it was.
      const size_t at = std::uniform_int_distribution<size_t>(0, text.size())(random);
      const char c =
          alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
      switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
          text.insert(at, 1, c);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = c;
          break;
      }
    }
    const auto parsed = Clock::parseIso8601(text);
    if (!parsed) continue;
    ++accepted;
    ASSERT_EQ(Clock::formatIso8601(static_cast<double>(*parsed)), text);
  }
  // Without an accepted string the comparison in the loop would never have run and the test would
  // prove nothing.
  EXPECT_GT(accepted, 0);
}

TEST(SystemClock, AgreesWithTheCLibraryClock) {
  // time() may read a coarser clock, hence the second of slack either side.
  const double before = static_cast<double>(std::time(nullptr));
  const double now = SystemClock().nowUtcSeconds();
  const double after = static_cast<double>(std::time(nullptr));
  EXPECT_GE(now, before - 1.0);
  // The time from std::time has no fraction: with after at 100, a reading of 100.9 is right, and
  // the second of slack brings the bound to 102.
  EXPECT_LT(now, after + 2.0);
}

}  // namespace
}  // namespace nimbrel::platform
