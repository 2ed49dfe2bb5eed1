// The record format shared by every use log.
#include "databank/log_record.h"

#include <gtest/gtest.h>

namespace {

platform::Moment At(int hour, int minute, int second, int millisecond) {
  return platform::Moment{2005, 11, 12, hour, minute, second, millisecond};
}

TEST(LogRecordTest, FractionIsTheSinglePrecisionRemainder) {
  struct Case {
    platform::Moment moment;
    const char* fraction;
  } cases[] = {
      {At(19, 16, 5, 0), ""},             // a whole second has no fraction
      {At(12, 34, 56, 570), ".5703125"},  // 45296.57 is held as 45296.5703125
      {At(19, 16, 5, 570), ".5703125"},   // 69365.57 likewise
      {At(10, 0, 0, 500), ".5"},
      {At(0, 0, 0, 1), ".001"},        // near midnight the clock is fine-grained
      {At(0, 0, 1, 1), ".001000047"},  // seven significant digits, no exponent
  };
  for (const Case& c : cases) {
    EXPECT_EQ(databank::FractionText(c.moment), c.fraction) << c.moment.SecondsSinceMidnight();
  }
}

TEST(LogRecordTest, RecordReadsDateTimeFractionBarMessage) {
  EXPECT_EQ(databank::FormatLogRecord(At(19, 16, 5, 570), "Located STATUS databank"),
            "11-12-2005 19:16:05.5703125| Located STATUS databank");
  EXPECT_EQ(databank::FormatLogRecord(At(7, 3, 9, 0), ""), "11-12-2005 07:03:09| ");
}

}  // namespace
