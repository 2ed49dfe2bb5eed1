// Dates as the system shows and exchanges them, for the window and the shared collection alike:
// the system's date form "MM-DD-YYYY", followed by the time "hh:mm:ss" when the value has one (a
// time other than midnight), and the day form "DD-MMM-YYYY" (01-Apr-2005) in which items carry
// their date between computers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace dates {

struct DateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

DateTime DateTimeOf(const platform::Moment& moment);
// Reads "DD-MMM-YYYY", "MM-DD-YYYY", "MM/DD/YYYY" or "YYYY-MM-DD", each optionally followed by
// "hh:mm" or "hh:mm:ss"; nothing for a text that is no valid date.
std::optional<DateTime> ParseDate(std::string_view text);
std::string SystemDateText(const DateTime& value);
std::string DayMonthYear(const DateTime& value);

}  // namespace dates
