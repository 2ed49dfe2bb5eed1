// How a databank line splits into key and value.
#include "databank/line_format.h"

#include <gtest/gtest.h>

namespace {

TEST(LineFormatTest, SplitsAtTheFirstEqualsAndTrimsOnlyBlanks) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  } cases[] = {
      {"  Temporary path   =   C:\\TEMP  ", "Temporary path", "C:\\TEMP"},
      {"a=b=c", "a", "b=c"},
      {"INTERNAL FLAG = EXISTS!", "INTERNAL FLAG", "EXISTS!"},
      {"\tk\t=\tv\t", "\tk\t", "\tv\t"},
      {"  no equals here ", "", "no equals here"},
      {"=v", "", "v"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(databank::KeyOfLine(c.line), c.key) << c.line;
    EXPECT_EQ(databank::ValueOfLine(c.line), c.value) << c.line;
  }
}

TEST(LineFormatTest, KeysMatchTrimmedWithoutRegardToCase) {
  struct Case {
    const char* line;
    const char* key;
    bool matches;
  } cases[] = {
      {"temporary PATH=C:\\TEMP", "Temporary path", true},
      {"  Key2 = v", " KEY2 ", true},
      {"Key2 v", "Key2", false},
      {"Key22=v", "Key2", false},
      {"Key2", "Key2", false},
      {"\tKey2=v", "Key2", false},  // only blanks are trimmed
      {"a=b=c", "a=b", false},      // a key ends at the first "="
      {"  = v", " ", true},         // the empty key is the key of a line starting with "="
      {"\xe9=v", "\xc9", false},    // only ASCII letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(databank::KeyMatcher(c.key).Matches(c.line), c.matches) << c.line << " / " << c.key;
  }
}

}  // namespace
