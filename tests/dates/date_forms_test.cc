// Reading dates in the forms items carry and the system writes: which texts are dates, and that a
// text of any length is read without harm.
#include "dates/date_forms.h"

#include <gtest/gtest.h>

namespace {

using dates::DateTime;
using dates::ParseDate;

// The order of the fields follows from the form: a month's name puts the day first, all-numeric
// texts put the month first, so "04-01-2005" is 1 April, and a leading four-digit year goes year,
// month, day. Leap years follow the Gregorian rule: 29 February exists in 2000, divisible by 400,
// but not in 1900.
TEST(ParseDateTest, ReadsEachFormOnlyWhenWhollyAValidDate) {
  struct Case {
    const char* text;
    // Empty when the text as a whole is no date; a valid date followed by a bad time gives
    // nothing, not the date alone.
    std::optional<DateTime> date;
  } cases[] = {
      {"01-Apr-2005", DateTime{2005, 4, 1}},
      {"1 april 2005", DateTime{2005, 4, 1}},
      {"01-Apr 2005", DateTime{2005, 4, 1}},
      {"  01-Apr-2005 10:11:12  ", DateTime{2005, 4, 1, 10, 11, 12}},
      {"04-01-2005", DateTime{2005, 4, 1}},
      {"4/1/2005 9:05", DateTime{2005, 4, 1, 9, 5, 0}},
      {"04/01-2005", DateTime{2005, 4, 1}},
      {"2005-04-01", DateTime{2005, 4, 1}},
      {"2005-4-1T10:11", DateTime{2005, 4, 1, 10, 11, 0}},
      {"2005-04-01 T T10:11:12", DateTime{2005, 4, 1, 10, 11, 12}},
      {"02-29-2004", DateTime{2004, 2, 29}},
      {"02-29-2000", DateTime{2000, 2, 29}},
      {"02-29-1900", std::nullopt},
      {"02-29-2005", std::nullopt},
      {"04-31-2005", std::nullopt},
      {"13-01-2005", std::nullopt},
      {"00-01-2005", std::nullopt},
      {"04-00-2005", std::nullopt},
      {"01-Xyz-2005", std::nullopt},
      {"01-Aprilxxxxx-2005", std::nullopt},
      {"01-Ap-2005", std::nullopt},
      {"01-Apr-05", std::nullopt},
      {"Apr-01-2005", std::nullopt},
      {"123-01-2005", std::nullopt},
      {"x01-Apr-2005", std::nullopt},
      {"2005/04/01", std::nullopt},
      // Digits after a whole date are no second chance for another form.
      {"01-Apr-20051", std::nullopt},
      {"2005-04-011", std::nullopt},
      {"04-01-20051", std::nullopt},
      {"04-01-2005x", std::nullopt},
      {"04-01-2005 10:11 x", std::nullopt},
      {"04-01-2005 10:1", std::nullopt},
      {"04-01-2005 10:11:1", std::nullopt},
      {"04-01-2005 100:11", std::nullopt},
      {"04-01-2005 10:11:", std::nullopt},
      {"04-01-2005 24:00", std::nullopt},
      {"04-01-2005 10:60", std::nullopt},
      {"04-01-2005 10:11:60", std::nullopt},
      {"04-01-2005 ", DateTime{2005, 4, 1}},
      {"04-01-2005 T", std::nullopt},
      {"", std::nullopt},
  };
  // The brackets make blanks at the ends, and the empty text, visible when a case fails.
  for (const Case& c : cases) EXPECT_EQ(ParseDate(c.text), c.date) << "[" << c.text << "]";
}

TEST(ParseDateTest, ReadsTextsOfAMegabyte) {
  // 1 << 20 is 1,048,576 characters; a reader that recursed once per character could run out of
  // stack here.
  const std::string separators(1 << 20, 'T');
  // The parentheses keep the macro from splitting the braced value at its commas.
  EXPECT_EQ(ParseDate("01-Apr-2005" + separators + "10:11"), (DateTime{2005, 4, 1, 10, 11, 0}));
  // A T calls for a time after it, so this run is refused at its end.
  EXPECT_EQ(ParseDate("01-Apr-2005" + separators), std::nullopt);
  // Digits alone match no form, and their value would overflow any built-in integer.
  EXPECT_EQ(ParseDate(std::string(1 << 20, '1')), std::nullopt);
}

}  // namespace
