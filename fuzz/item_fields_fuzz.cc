// An item's fields survive their escaping whole and hold no comma on the way; a date read from
// any text is written in both forms of the window and read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include "dates/date_forms.h"
#include "fuzz/require.h"
#include "nimbo/item_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string field(reinterpret_cast<const char*>(data), size);
  std::string escaped = window::EscapeItemField(field);
  fuzzing::Require(escaped.find(',') == std::string::npos, "an escaped field holds a comma");
  fuzzing::Require(window::UnescapeItemField(escaped) == field, "a field changed on its way");
  window::UnescapeItemField(field);

  std::optional<dates::DateTime> date = dates::ParseDate(field);
  if (!date) return 0;
  fuzzing::Require(dates::ParseDate(dates::SystemDateText(*date)) == date,
                   "[" + dates::SystemDateText(*date) + "] reads back as another date");
  dates::DateTime day = {date->year, date->month, date->day};
  fuzzing::Require(dates::ParseDate(dates::DayMonthYear(*date)) == day,
                   "[" + dates::DayMonthYear(*date) + "] reads back as another day");
  return 0;
}
