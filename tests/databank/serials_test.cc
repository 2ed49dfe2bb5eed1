// Serial lists: numbering, appending, finding and removing items without leaving gaps.
#include "databank/serials.h"

#include <gtest/gtest.h>

#include "databank/entries.h"
#include "databank/io_log.h"
#include "databank/paths.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

constexpr const char* kBank = "C:\\List.dat";

class SerialsTest : public ::testing::Test {
 protected:
  void SetUp() override { databank::InitDatabankAccess(p.db()); }
  TempPrefix p;
};

TEST_F(SerialsTest, RemoveSerialMovesTheLastItemIntoTheGap) {
  struct Case {
    const char* before;
    const char* value;
    const char* after;
  } cases[] = {
      {"FileName1=a\r\nFileName2=b\r\nFileName3=c\r\n", "B", "FileName1=a\r\nFileName2=c\r\n"},
      {"FileName1=a\r\nFileName2=b\r\nFileName3=c\r\n", "c", "FileName1=a\r\nFileName2=b\r\n"},
      {"FileName1=x\r\n", "x", ""},
      {"FileName1=x\r\n", "y", "FileName1=x\r\n"},
      {"FileName1=a\r\nFileName2=b\r\n", "zz", "FileName1=a\r\nFileName2=b\r\n"},
      {"Other=1\r\n", "1", "Other=1\r\n"},
  };
  for (const Case& c : cases) {
    p.Write(kBank, c.before);
    databank::RemoveSerial(p.db(), kBank, "FileName", c.value);
    EXPECT_EQ(p.Read(kBank), c.after) << c.before << " without " << c.value;
  }
}

TEST_F(SerialsTest, RemoveSerialNumberKeepsTheListDense) {
  struct Case {
    int number;
    const char* after;
  } cases[] = {
      {1, "P1=c\r\nP2=b\r\n"},
      {3, "P1=a\r\nP2=b\r\n"},
      {0, "P1=a\r\nP2=b\r\nP3=c\r\n"},
      {4, "P1=a\r\nP2=b\r\nP3=c\r\n"},
  };
  for (const Case& c : cases) {
    p.Write(kBank, "P1=a\r\nP2=b\r\nP3=c\r\n");
    databank::RemoveSerialNumber(p.db(), kBank, "P", c.number);
    EXPECT_EQ(p.Read(kBank), c.after) << c.number;
  }
}

TEST_F(SerialsTest, NextSerialStopsAtTheFirstGapAndIsCached) {
  EXPECT_EQ(databank::NextSerial(p.db(), kBank, "FileName"), 1);  // no databank
  p.Write(kBank, "FileName1=a\r\nFileName3=c\r\n");
  EXPECT_EQ(databank::NextSerial(p.db(), kBank, "FileName"), 2);
  databank::StartDatabaseIOLog(p.db(), false);
  EXPECT_EQ(databank::NextSerial(p.db(), kBank, "FileName"), 2);
  EXPECT_EQ(p.LogMessages(), std::vector<std::string>{});  // answered from the serial cache
}

TEST_F(SerialsTest, AppendSerialNumbersFromOneAndLogsFirst) {
  databank::StartDatabaseIOLog(p.db(), false);
  databank::AppendSerial(p.db(), kBank, "P", "x");
  databank::AppendSerial(p.db(), kBank, "P", "y");
  EXPECT_EQ(p.Read(kBank), "P1=x\r\nP2=y\r\n");
  EXPECT_EQ(p.LogMessages()[0], "Database C:\\List.dat Append serial [P] [x]");
}

TEST_F(SerialsTest, AppendSerialFillsTheSerialCacheOnlyWithWriteCachesOn) {
  databank::AppendSerial(p.db(), kBank, "P", "x");
  EXPECT_EQ(p.db().SerialCache.slots[p.db().SerialCache.index].next, 2);
  p.db().WriteCachesOff = true;
  databank::ClearCaches(p.db());
  databank::AppendSerial(p.db(), kBank, "P", "y");
  // Only NextSerial's own fill (before the write, so void now) is there.
  EXPECT_EQ(p.db().SerialCache.slots[p.db().SerialCache.index].next, 2);
  EXPECT_EQ(databank::NextSerial(p.db(), kBank, "P"), 3);
}

TEST_F(SerialsTest, SimpleAddSerialReplacesTheNumberedEntryAtTheEnd) {
  p.Write(kBank, "P1=a\r\nP2=b\r\n");
  databank::StartDatabaseIOLog(p.db(), false);
  databank::SimpleAddSerial(p.db(), kBank, " P ", " z ", 1);
  EXPECT_EQ(p.Read(kBank), "P2=b\r\nP1= z \r\n");
  EXPECT_EQ(p.LogMessages().back(), "Database C:\\List.dat serial 1 SimpleAddSerial [ P ], [ z ]");
}

TEST_F(SerialsTest, FindSerialGivesTheLastKeyHoldingPrefixAndValue) {
  p.Write(kBank, "FileName1=a\r\nName2= A \r\nFileName12=b\r\nbroken\r\n");
  databank::StartDatabaseIOLog(p.db(), false);
  EXPECT_EQ(databank::FindSerial(p.db(), kBank, "Name", "a"), "Name2");
  EXPECT_EQ(p.LogMessages()[0], "Database C:\\List.dat serial 1 FindSerial ==>> [Name2]");
  EXPECT_EQ(databank::FindSerialNumber(p.db(), kBank, "FileName", "b"), 12);
  EXPECT_EQ(databank::FindSerialNumber(p.db(), kBank, "FileName", "none"), 0);
  EXPECT_EQ(databank::FindSerial(p.db(), "C:\\None.dat", "P", "a"), "");
  EXPECT_EQ(p.LogMessages().back(), "Database C:\\None.dat serial 0 FindSerial ==>> []");
}

TEST_F(SerialsTest, RemoveAllSerialsDropsEveryKeyHoldingThePattern) {
  p.Write(kBank, "Result1=a\r\nAResults2=b\r\nkeep=1\r\nplain line\r\n\r\nother=result\r\n");
  databank::StartDatabaseIOLog(p.db(), false);
  databank::RemoveAllSerials(p.db(), kBank, " result ");
  EXPECT_EQ(p.Read(kBank), "keep=1\r\nplain line\r\n\r\nother=result\r\n");
  std::vector<std::string> log = p.LogMessages();
  EXPECT_EQ(log.end()[-2], "Database C:\\List.dat serial 1 RemoveAllSerials [ result ]");
  EXPECT_EQ(log.back(), "Swap serial 2 RemoveAllSerials");

  databank::RemoveAllSerials(p.db(), "C:\\None.dat", "x");
  EXPECT_EQ(p.LogMessages().back(),
            "Database C:\\None.dat serial 0 RemoveAllSerials [x] DATABANK NOT FOUND!!");
}

}  // namespace
