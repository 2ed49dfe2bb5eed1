// Searches by value, by line number and the line count.
#include "databank/entry_search.h"

#include <gtest/gtest.h>

#include "databank/io_log.h"
#include "databank/paths.h"
#include "support/temp_prefix.h"

namespace {

using databank::DatabankEntry;
using testing_support::TempPrefix;

// Looks entries up by value and by line number and counts lines, on small files written for each
// case. Results are compared first, then the newest log line, which shows whether the file or a
// cache answered. A missing databank gives an empty or zero result, not an error.
constexpr const char* kBank = "C:\\Search.dat";

class EntrySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    databank::InitDatabankAccess(p.db());
    databank::StartDatabaseIOLog(p.db(), false);
  }
  std::string LastLog() { return p.LogMessages().back(); }
  TempPrefix p;
};

TEST_F(EntrySearchTest, FindEntryGivesTheLastKeyWhoseValueHoldsTheText) {
  p.Write(kBank, "a=Hello World\r\nb= world peace\r\nworld\r\nc=x\r\n");
  // The text is trimmed and found anywhere in a value, in any case. Both a and b hold it, and the
  // later one wins; the bare "world" line has no key to return.
  EXPECT_EQ(databank::FindEntry(p.db(), kBank, " WORLD "), "b");
  EXPECT_EQ(LastLog(), "Database C:\\Search.dat serial 1 FindEntry [ WORLD ] ==>> [b]");
  EXPECT_EQ(databank::FindEntry(p.db(), kBank, "nothing"), "");
  EXPECT_EQ(databank::FindEntry(p.db(), "C:\\None.dat", "x"), "");
  EXPECT_EQ(LastLog(), "Database C:\\None.dat serial 0 FindEntry [x] ==>> []");
}

TEST_F(EntrySearchTest, QueryByLineNumberCountsEveryLine) {
  p.Write(kBank, "a=1\r\n\r\nc = 3\r\nno equals\r\n");
  struct Case {
    int number;
    DatabankEntry entry;
  } cases[] = {{1, {"a", "1"}}, {2, {}}, {3, {"c", "3"}}, {4, {}}, {9, {}}, {0, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(databank::QueryByLineNumber(p.db(), kBank, c.number), c.entry) << c.number;
  }
  databank::QueryByLineNumber(p.db(), kBank, 3);
  EXPECT_EQ(LastLog(), "Database C:\\Search.dat serial 1 QueryByLineNumber [3] ==>> [c=3]");
  databank::QueryByLineNumber(p.db(), kBank, 3);
  // The cached line is logged as it stands in the file, "c = 3", while the fresh read logged the
  // trimmed parts.
  EXPECT_EQ(LastLog(), "Database C:\\Search.dat Query by linenumber [3] ==>> DeCached [c = 3]");
  EXPECT_EQ(databank::QueryByLineNumber(p.db(), "C:\\None.dat", 1), DatabankEntry{});
}

TEST_F(EntrySearchTest, LineCountLeavesOutALastEmptyLine) {
  struct Case {
    const char* bytes;
    int count;
  } cases[] = {
      {"a=1\r\nb=2\r\n\r\n", 2}, {"a=1\r\nb=2", 2}, {"\r\n\r\nx\r\n", 3}, {"", 0}, {"x\ry\nz", 3}};
  for (const Case& c : cases) {
    p.Write(kBank, c.bytes);
    // Makes each count come from the bytes just written, not from the case before.
    databank::ClearCaches(p.db());
    EXPECT_EQ(databank::LineCount(p.db(), kBank), c.count) << c.bytes;
  }
  EXPECT_EQ(databank::LineCount(p.db(), "C:\\None.dat"), 0);
  p.Write(kBank, "a=1\r\nb=2\r\n\r\n");
  databank::ClearCaches(p.db());
  EXPECT_EQ(databank::LineCount(p.db(), kBank), 2);
  EXPECT_EQ(LastLog(), "Database C:\\Search.dat serial 1(number of lines) ==>> [2]");
}

TEST_F(EntrySearchTest, LineCountAgreesAfterAMissByLineNumber) {
  p.Write(kBank, "a=1\r\nb=2\r\n\r\n");
  EXPECT_EQ(databank::QueryByLineNumber(p.db(), kBank, 7), DatabankEntry{});
  EXPECT_EQ(databank::LineCount(p.db(), kBank), 2);
}

}  // namespace
