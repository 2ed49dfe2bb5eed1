// Swap files: their names, conflicts with other writers, abandoned swaps, and rewrites that the
// file system breaks off half-way.
#include "databank/swap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "databank/entries.h"
#include "databank/io_log.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

class SwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    databank::InitDatabankAccess(p.db());
    databank::StartDatabaseIOLog(p.db(), false);
  }
  bool Logged(const std::string& message) {
    std::vector<std::string> log = p.LogMessages();
    return std::find(log.begin(), log.end(), message) != log.end();
  }
  TempPrefix p;
};

TEST_F(SwapTest, NamesTheSwapAfterFolderAndStoredFileName) {
  p.Write("C:\\Pathbook", "");
  p.Write("C:\\Apps\\Nimbo\\NIMBO.dat", "");
  p.Write("C:\\top.dat", "");
  struct Case {
    const char* name;
    const char* swap;
  } cases[] = {
      {"C:\\Pathbook", "C:\\TEMP\\DSP.Root.Pathbook.TMP"},
      {"C:\\Apps\\Nimbo\\Nimbo.dat", "C:\\TEMP\\DSP.Nimbo.NIMBO.dat.TMP"},
      // A databank that is not there (or renamed away by a rewrite) is named as the caller names
      // it.
      {"C:\\Apps\\Nimbo\\Missing.dat", "C:\\TEMP\\DSP.Nimbo.Missing.dat.TMP"},
      {"Relative.dat", "C:\\TEMP\\DSP.Root.Relative.dat.TMP"},
      {"C:\\top.dat", "C:\\TEMP\\DSP.Root.top.dat.TMP"},
  };
  for (const Case& c : cases) EXPECT_EQ(databank::AllocateSwap(p.db(), c.name), c.swap) << c.name;
  EXPECT_TRUE(
      Logged("Database [C:\\Pathbook] ==>> allocated swap [C:\\TEMP\\DSP.Root.Pathbook.TMP]"));
}

TEST_F(SwapTest, ASwapLeftByAKilledRewriteIsPutBackAtTheFirstTouch) {
  // Killed while copying back: the databank holds a line cut short, the swap all the old lines.
  p.Write("C:\\Data\\x.dat", "A=1\r\nB=");
  p.Write("C:\\TEMP\\DSP.Data.x.dat.TMP", "A=1\r\nB=2\r\nC=3\r\n");
  double start = p.clock().Now().SecondsSinceMidnight();
  EXPECT_EQ(databank::Query(p.db(), "C:\\Data\\x.dat", "C"), "3");
  EXPECT_EQ(p.Read("C:\\Data\\x.dat"), "A=1\r\nB=2\r\nC=3\r\n");
  EXPECT_LT(p.clock().Now().SecondsSinceMidnight() - start, 1.0);
  EXPECT_FALSE(p.Exists("C:\\TEMP\\DSP.Data.x.dat.TMP"));
  EXPECT_TRUE(Logged(
      "!!! Swap conflict [C:\\TEMP\\DSP.Data.x.dat.TMP] Recovered after an interrupted rewrite"));
  // Killed between renaming the databank away and creating it anew: the swap file goes back.
  p.Write("C:\\TEMP\\DSP.Data.y.dat.TMP", "K=v\r\n");
  EXPECT_EQ(databank::Query(p.db(), "C:\\Data\\y.dat", "K"), "v");
  EXPECT_EQ(p.Read("C:\\Data\\y.dat"), "K=v\r\n");
}

TEST_F(SwapTest, AForeignSwapWaitsSevenSecondsThenGivesBackWhatTheDatabankLacks) {
  // Z is in the databank only: this swap file was not left by a rewrite of this databank (one of
  // the same folder and file name elsewhere has the same swap name), so only the time-out frees it.
  p.Write("C:\\Data\\x.dat", "A=1\r\nZ=9\r\n");
  p.Write("C:\\TEMP\\DSP.Data.x.dat.TMP", "A=0\r\nB=2\r\nnote\r\n\r\n");
  p.db().IOLogOn = false;  // the time-out is recorded even so
  double start = p.clock().Now().SecondsSinceMidnight();
  databank::Set(p.db(), "C:\\Data\\x.dat", "A", "");
  double waited = p.clock().Now().SecondsSinceMidnight() - start;
  EXPECT_GT(waited, 7.0);
  EXPECT_LT(waited, 7.5);
  EXPECT_EQ(p.Read("C:\\Data\\x.dat"), "Z=9\r\nB=2\r\nnote\r\n");
  EXPECT_FALSE(p.Exists("C:\\TEMP\\DSP.Data.x.dat.TMP"));
  EXPECT_EQ(p.LogMessages(),
            (std::vector<std::string>{
                "!!! Swap conflict [C:\\TEMP\\DSP.Data.x.dat.TMP] Restored 2 lines to "
                "[C:\\Data\\x.dat]",
                "!!! Swap conflict [C:\\TEMP\\DSP.Data.x.dat.TMP] TIMEOUT. File removed."}));
}

TEST_F(SwapTest, ConflictLogsWaitingAboutOnceASecond) {
  p.Write("C:\\Data\\x.dat", "A=1\r\nB=2\r\n");
  p.Write("C:\\TEMP\\DSP.Data.x.dat.TMP", "C=3\r\n");
  databank::Set(p.db(), "C:\\Data\\x.dat", "A", "");
  std::vector<std::string> log = p.LogMessages();
  long waiting = std::count(log.begin(), log.end(),
                            "!!! Swap conflict [C:\\TEMP\\DSP.Data.x.dat.TMP] Waiting...");
  EXPECT_GE(waiting, 7);
  EXPECT_LE(waiting, 9);
  EXPECT_EQ(p.db().LastSwapConflict, "C:\\TEMP\\DSP.Data.x.dat.TMP");
}

TEST_F(SwapTest, ARecurringConflictWaitsItsOwnSevenSeconds) {
  p.Write("C:\\Data\\x.dat", "A=1\r\nB=2\r\n");
  for (int round = 0; round < 2; ++round) {
    p.Write("C:\\TEMP\\DSP.Data.x.dat.TMP", "C=3\r\n");
    double start = p.clock().Now().SecondsSinceMidnight();
    databank::RemoveAllSerials(p.db(), "C:\\Data\\x.dat", "zzz");
    EXPECT_GT(p.clock().Now().SecondsSinceMidnight() - start, 7.0) << "round " << round;
  }
}

TEST_F(SwapTest, FailureHalfWayThroughARewriteLeavesTheDatabankAsBefore) {
  const std::string before = "A=1\r\nColour=red\r\nB=2\r\n";
  struct Case {
    const char* operation;
  } cases[] = {{"append"}, {"open-append"}};
  for (const Case& c : cases) {
    p.Write("C:\\Data\\x.dat", before);
    p.os().fail = [&](std::string_view op, std::string_view path) {
      return op == c.operation && path == "C:\\Data\\x.dat";
    };
    EXPECT_THROW(databank::Set(p.db(), "C:\\Data\\x.dat", "Colour", "a much longer value"),
                 platform::FileError)
        << c.operation;
    p.os().fail = nullptr;
    EXPECT_EQ(p.Read("C:\\Data\\x.dat"), before) << c.operation;
    EXPECT_FALSE(p.Exists("C:\\TEMP\\DSP.Data.x.dat.TMP")) << c.operation;
  }
}

TEST_F(SwapTest, RefusedRenameChangesNothing) {
  p.Write("C:\\Data\\x.dat", "A=1\r\n");
  p.os().fail = [](std::string_view op, std::string_view) { return op == "rename"; };
  EXPECT_THROW(databank::RemoveEntry(p.db(), "C:\\Data\\x.dat", "A"), platform::FileError);
  EXPECT_EQ(p.Read("C:\\Data\\x.dat"), "A=1\r\n");
}

TEST_F(SwapTest, SwapThatCannotBePutBackIsRecoveredByTheNextOperation) {
  p.Write("C:\\Data\\x.dat", "A=1\r\nB=2\r\n");
  // The copy fails and so does the way back: the old lines are left in the swap file only.
  p.os().fail = [](std::string_view op, std::string_view path) {
    return (op == "append" && path == "C:\\Data\\x.dat") ||
           (op == "rename" && path != "C:\\Data\\x.dat");
  };
  EXPECT_THROW(databank::RemoveEntry(p.db(), "C:\\Data\\x.dat", "A"), platform::FileError);
  p.os().fail = nullptr;
  EXPECT_FALSE(p.Exists("C:\\Data\\x.dat"));
  EXPECT_TRUE(p.Exists("C:\\TEMP\\DSP.Data.x.dat.TMP"));
  databank::Set(p.db(), "C:\\Data\\x.dat", "C", "3");
  databank::RemoveEntry(p.db(), "C:\\Data\\x.dat", "A");
  EXPECT_EQ(p.Read("C:\\Data\\x.dat"), "B=2\r\nC=3\r\n");
}

}  // namespace
