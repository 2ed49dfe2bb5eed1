#include "dates/date_forms.h"

#include <array>
#include <cstdio>

#include "base/text.h"

namespace dates {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A name of three letters or more, known by its first three.
int MonthByName(std::string_view name) {
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (text::EqualsIgnoreCase(name.substr(0, 3), kMonths[i])) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads a text from the left, one step at a time and without going back: dates come from other
// computers and from files, so their length must cost time in proportion and nothing more.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  // A number of at least `min` digits; reading stops after `max`, leaving any further digit.
  std::optional<int> Digits(size_t min, size_t max) {
    size_t begin = pos_;
    int value = 0;
    while (pos_ < text_.size() && pos_ - begin < max && IsDigit(text_[pos_])) {
      value = value * 10 + (text_[pos_++] - '0');
    }
    if (pos_ - begin >= min) return value;
    pos_ = begin;
    return std::nullopt;
  }
  // At least `min` letters, at most `max`; empty when fewer are there.
  std::string_view Letters(size_t min, size_t max) {
    size_t begin = pos_;
    while (pos_ < text_.size() && pos_ - begin < max && IsLetter(text_[pos_])) ++pos_;
    if (pos_ - begin >= min) return text_.substr(begin, pos_ - begin);
    pos_ = begin;
    return {};
  }
  // One character among `chars`.
  bool OneOf(std::string_view chars) {
    if (AtEnd() || chars.find(text_[pos_]) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }
  // Every character among `chars` from here on; how many there were.
  size_t Skip(std::string_view chars) {
    size_t begin = pos_;
    while (OneOf(chars)) {
    }
    return pos_ - begin;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// "DD-MMM-YYYY", the separators '-' or ' ', the month as a name of 3 to 9 letters.
std::optional<DateTime> DayMonthName(Cursor& c) {
  std::optional<int> day = c.Digits(1, 2);
  if (!day || !c.OneOf("- ")) return std::nullopt;
  std::string_view month = c.Letters(3, 9);
  if (month.empty() || !c.OneOf("- ")) return std::nullopt;
  std::optional<int> year = c.Digits(4, 4);
  if (!year) return std::nullopt;
  return DateTime{*year, MonthByName(month), *day};
}

// "YYYY-MM-DD".
std::optional<DateTime> Iso(Cursor& c) {
  std::optional<int> year = c.Digits(4, 4);
  if (!year || !c.OneOf("-")) return std::nullopt;
  std::optional<int> month = c.Digits(1, 2);
  if (!month || !c.OneOf("-")) return std::nullopt;
  std::optional<int> day = c.Digits(1, 2);
  if (!day) return std::nullopt;
  return DateTime{*year, *month, *day};
}

// "MM-DD-YYYY", the separators '-' or '/'.
std::optional<DateTime> MonthDayYear(Cursor& c) {
  std::optional<int> month = c.Digits(1, 2);
  if (!month || !c.OneOf("-/")) return std::nullopt;
  std::optional<int> day = c.Digits(1, 2);
  if (!day || !c.OneOf("-/")) return std::nullopt;
  std::optional<int> year = c.Digits(4, 4);
  if (!year) return std::nullopt;
  return DateTime{*year, *month, *day};
}

// What follows the date: nothing, or ' ' and 'T' as separators and "hh:mm" or "hh:mm:ss" ending
// the text.
bool ReadTime(Cursor& c, DateTime& value) {
  if (c.AtEnd()) return true;
  if (c.Skip(" T") == 0) return false;
  std::optional<int> hour = c.Digits(1, 2);
  if (!hour || !c.OneOf(":")) return false;
  std::optional<int> minute = c.Digits(2, 2);
  std::optional<int> second = 0;
  if (c.OneOf(":")) second = c.Digits(2, 2);
  if (!minute || !second || !c.AtEnd()) return false;
  value.hour = *hour;
  value.minute = *minute;
  value.second = *second;
  return true;
}

}  // namespace

DateTime DateTimeOf(const platform::Moment& m) {
  return DateTime{m.year, m.month, m.day, m.hour, m.minute, m.second};
}

std::optional<DateTime> ParseDate(std::string_view text_in) {
  std::string_view s = text::Trim(text_in);
  // The first form that reads a date decides, even when what follows it is no time.
  std::optional<DateTime> date;
  Cursor c(s);
  for (auto form : {DayMonthName, Iso, MonthDayYear}) {
    c = Cursor(s);
    if ((date = form(c))) break;
  }
  if (!date || !ReadTime(c, *date)) return std::nullopt;
  const DateTime& value = *date;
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
  if (v.hour || v.minute || v.second) {
    std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", v.hour, v.minute, v.second);
    out += buffer;
  }
  return out;
}

std::string DayMonthYear(const DateTime& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%s-%04d", v.day, kMonths[v.month - 1], v.year);
  return buffer;
}

}  // namespace dates
