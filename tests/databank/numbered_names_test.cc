// Free numbered names and numbers after letters.
#include "databank/numbered_names.h"

#include <gtest/gtest.h>

#include "base/leading_number.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

TEST(FreeNumberedNameTest, SkipsNumbersThatAreTaken) {
  TempPrefix p;
  p.Write("C:\\ZELK\\1", "");
  p.Write("C:\\ZELK\\2", "");
  p.os().CreateFolders("C:\\ZELK\\4");
  EXPECT_EQ(databank::FreeNumberedName(p.db(), "C:\\ZELK"), "C:\\ZELK\\3");
  EXPECT_EQ(databank::FreeNumberedName(p.db(), "C:\\ZELK\\"), "C:\\ZELK\\3");
  p.Write("C:\\ZELK\\3", "");
  EXPECT_EQ(databank::FreeNumberedName(p.db(), "C:\\ZELK"), "C:\\ZELK\\5");
}

TEST(NumberAfterLettersTest, ReadsTheNumberAfterEveryCodeFromA) {
  struct Case {
    const char* text;
    int number;
  } cases[] = {
      {"Item12", 12},
      {"ABC", 0},
      {"S 7", 7},
      {"X-3", -3},
      {"", 0},
      {"12", 12},
      {"[_]5", 5},
      {"\xe9\xff"
       "9",
       9},
      {"FileName12abc", 12},
      {"N1.5", 1},
      {"Q99999999999", 2147483647},
      {"Q-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(databank::NumberAfterLetters(c.text), c.number) << c.text;
}

}  // namespace
