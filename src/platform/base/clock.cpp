/*
 * Turns UTC seconds into fixed-width ISO 8601 text and back with its own calendar arithmetic. Both
 * directions go through a count of whole days since 1970-01-01: formatting clamps the time, splits
 * it into days and second of day and converts the days to a date, while parsing checks the shape
 * and range of the fields before doing the reverse.
 */
#include "platform/base/clock.h"

#include <chrono>
#include <cmath>

namespace nimbrel::platform {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The instants with a four-digit year: 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr int64_t kFirstSecond = -62167219200;
constexpr int64_t kLastSecond = 253402300799;

struct CivilDate {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};

bool isLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 in the proleptic Gregorian calendar, counted in 400-year eras
// starting on March 1st so that the leap day is the last day of an era's year.
int64_t daysFromCivil(const CivilDate& date) {
  const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Integer division truncates toward zero, so a negative year is first moved down by 399 to reach
  // the earlier era: year -1 gives -400 / 400 = -1, with year of era 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t monthFromMarch = date.month > 2 ? date.month - 3 : date.month + 9;
  const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 is the place of 1970-01-01 in this count, so that date gives 0. 2024-03-01 has era 5
  // and day of era 8766: 730485 + 8766 - 719468 = 19783.
  return era * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year. Day 1460 is the leap day
  // closing the fourth year: (1460 - 1) / 365 = 3, where plain division would give 4.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

void appendDigits(std::string& out, int64_t value, int width) {
  std::string digits(static_cast<size_t>(width), '0');
  // Fills from the right, so digits beyond width would be lost, and a negative value would not
  // give digits; the clamped year keeps both from happening.
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out += digits;
}

// Reads `width` ASCII digits at `pos`; empty when any of them is not a digit.
std::optional<int> readDigits(const std::string& text, size_t pos, size_t width) {
  int value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int64_t clampToFourDigitYears(double utcSeconds) {
  // NaN would fail both comparisons below and reach the cast, which is undefined for values
  // int64_t cannot hold. Infinities are caught by the two limits.
  if (std::isnan(utcSeconds)) return 0;
  const double whole = std::floor(utcSeconds);
  if (whole <= static_cast<double>(kFirstSecond)) return kFirstSecond;
  if (whole >= static_cast<double>(kLastSecond)) return kLastSecond;
  return static_cast<int64_t>(whole);
}

}  // namespace

double SystemClock::nowUtcSeconds() const {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string Clock::formatIso8601(double utcSeconds) {
  const int64_t seconds = clampToFourDigitYears(utcSeconds);
  // Rounds toward the earlier day for times before 1970: -1 gives -86400 / 86400 = -1, leaving
  // second of day 86399, so 1969-12-31T23:59:59Z.
  const int64_t days = (seconds >= 0 ? seconds : seconds - (kSecondsPerDay - 1)) / kSecondsPerDay;
  const int64_t secondOfDay = seconds - days * kSecondsPerDay;
  const CivilDate date = civilFromDays(days);
  std::string out;
  out.reserve(20);
  appendDigits(out, date.year, 4);
  out += '-';
  appendDigits(out, date.month, 2);
  out += '-';
  appendDigits(out, date.day, 2);
  out += 'T';
  appendDigits(out, secondOfDay / 3600, 2);
  out += ':';
  appendDigits(out, secondOfDay / 60 % 60, 2);
  out += ':';
  appendDigits(out, secondOfDay % 60, 2);
  out += 'Z';
  return out;
}

std::optional<int64_t> Clock::parseIso8601(const std::string& text) {
  // "YYYY-MM-DDTHH:MM:SSZ", nothing more and nothing less.
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  // readDigits does not check bounds; the length test above keeps these reads inside the text.
  const auto year = readDigits(text, 0, 4);
  const auto month = readDigits(text, 5, 2);
  const auto day = readDigits(text, 8, 2);
  const auto hour = readDigits(text, 11, 2);
  const auto minute = readDigits(text, 14, 2);
  const auto second = readDigits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // The month is checked first because daysInMonth uses it as an array index.
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) {
    return std::nullopt;
  }
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const int64_t days = daysFromCivil({*year, *month, *day});
  return days * kSecondsPerDay + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace nimbrel::platform
