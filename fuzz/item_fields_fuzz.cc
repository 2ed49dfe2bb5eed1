// An item's fields survive their escaping whole and hold no comma on the way; a date read from
// any text is written in both forms of the window and read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/require.h"
#include "window/dates.h"
#include "window/item_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string field(reinterpret_cast<const char*>(data), size);
  std::string escaped = window::EscapeItemField(field);
  fuzzing::Require(escaped.find(',') == std::string::npos, "an escaped field holds a comma");
  fuzzing::Require(window::UnescapeItemField(escaped) == field, "a field changed on its way");
  window::UnescapeItemField(field);

  std::optional<window::DateTime> date = window::ParseDate(field);
  if (!date) return 0;
  fuzzing::Require(window::ParseDate(window::SystemDateText(*date)) == date,
                   "[" + window::SystemDateText(*date) + "] reads back as another date");
  window::DateTime day = {date->year, date->month, date->day};
  fuzzing::Require(window::ParseDate(window::DayMonthYear(*date)) == day,
                   "[" + window::DayMonthYear(*date) + "] reads back as another day");
  return 0;
}
