/*
 * Turns date texts into DateTime values and back. ParseDate recognises one of three layouts at the
 * start of the trimmed text, accepts nothing but an optional time after it, and checks the ranges
 * last. SystemDateText writes the month first, in the order ParseDate reads numeric dates that
 * start with one or two digits.
 */
#include "window/dates.h"

#include <array>
#include <cstdio>
#include <regex>

#include "base/text.h"

namespace window {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The month must be 1 to 12, since it indexes the table. 2000 is a leap year, 1900 is not.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Compares three letters only, so "Sept" gives 9. An unknown name gives 0, which ParseDate's range
// check turns away.
int MonthByName(const std::string& name) {
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (text::EqualsIgnoreCase(name.substr(0, 3), kMonths[i]) && name.size() >= 3) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

}  // namespace

DateTime DateTimeOf(const platform::Moment& m) {
  return DateTime{m.year, m.month, m.day, m.hour, m.minute, m.second};
}

std::optional<DateTime> ParseDate(std::string_view text_in) {
  static const std::regex kDayMonthName(R"((\d{1,2})[- ]([A-Za-z]{3,9})[- ](\d{4}))");
  static const std::regex kMonthDayYear(R"((\d{1,2})[-/](\d{1,2})[-/](\d{4}))");
  static const std::regex kIso(R"((\d{4})-(\d{1,2})-(\d{1,2}))");
  static const std::regex kTime(R"((?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?)");
  std::string s(text::Trim(text_in));
  std::smatch m;
  DateTime value;
  std::string rest;
  if (std::regex_search(s, m, kDayMonthName, std::regex_constants::match_continuous)) {
    value = {std::stoi(m[3]), MonthByName(m[2]), std::stoi(m[1])};
  } else if (std::regex_search(s, m, kIso, std::regex_constants::match_continuous)) {
    value = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
  } else if (std::regex_search(s, m, kMonthDayYear, std::regex_constants::match_continuous)) {
    // Month first: "03-04-2024" is the 4th of March.
    value = {std::stoi(m[3]), std::stoi(m[1]), std::stoi(m[2])};
  } else {
    return std::nullopt;
  }
  // The copy must outlive t, whose matches point into it. The whole remainder has to match, so
  // "2024-01-02x" is refused.
  rest = m.suffix();
  std::smatch t;
  if (!std::regex_match(rest, t, kTime)) return std::nullopt;
  if (t[1].matched) {
    value.hour = std::stoi(t[1]);
    value.minute = std::stoi(t[2]);
    value.second = t[3].matched ? std::stoi(t[3]) : 0;
  }
  // The month is tested before DaysIn uses it as an index.
  if (value.month < 1 || value.month > 12 || value.day < 1 ||
      value.day > DaysIn(value.year, value.month) || value.hour > 23 || value.minute > 59 ||
      value.second > 59) {
    return std::nullopt;
  }
  return value;
}

std::string SystemDateText(const DateTime& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", v.month, v.day, v.year);
  std::string out = buffer;
  // Midnight is written as a date alone: "03-05-2024", without a time.
  if (v.hour || v.minute || v.second) {
    std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", v.hour, v.minute, v.second);
    out += buffer;
  }
  return out;
}

// Needs a month from 1 to 12, as it indexes kMonths unchecked.
std::string DayMonthYear(const DateTime& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%s-%04d", v.day, kMonths[v.month - 1], v.year);
  return buffer;
}

}  // namespace window
