// The five caches: what they answer, when a change voids them, and how they are dropped.
#include "databank/caches.h"

#include <gtest/gtest.h>

#include <thread>

#include "databank/entries.h"
#include "databank/entry_search.h"
#include "databank/io_log.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "support/temp_prefix.h"

namespace {

using databank::Query;
using testing_support::TempPrefix;

// Tells a cached answer from a fresh read by the IO log, since both return the same value. The
// fixture starts every test on a new four-entry file. Where the source of an answer matters, a
// test compares the newest log line: "DeCached from" means a cache answered, "serial 1" means the
// file was read. Only the last message is looked at, so the check must directly follow the call it
// is about. File stamps are tested apart, without the fixture.
constexpr const char* kBank = "C:\\Cache.dat";

class CachesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    databank::InitDatabankAccess(p.db());
    databank::StartDatabaseIOLog(p.db(), false);
    p.Write(kBank, "Key=1\r\nB=2\r\nC=3\r\nD=4\r\n");
  }
  std::string LastLog() { return p.LogMessages().back(); }
  TempPrefix p;
};

TEST_F(CachesTest, SecondReadComesFromTheReadCacheButOtherCaseDoesNot) {
  EXPECT_EQ(Query(p.db(), kBank, "Key"), "1");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat serial 1 Query [Key] ==>> [1]");
  EXPECT_EQ(Query(p.db(), kBank, "Key"), "1");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat Query [Key] ==>> DeCached from read cache [1]");
  // The cache compares keys letter for letter while the search of the file ignores case, so KEY
  // misses the slot filled for Key and still finds Key=1 in the file.
  EXPECT_EQ(Query(p.db(), kBank, "KEY"), "1");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat serial 1 Query [KEY] ==>> [1]");
}

TEST_F(CachesTest, AbsentKeysAreCachedToo) {
  Query(p.db(), kBank, "Nope");
  EXPECT_EQ(Query(p.db(), kBank, "Nope"), "");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat Query [Nope] ==>> DeCached from read cache []");
}

TEST_F(CachesTest, AChangeByAnotherProgramVoidsTheSlotEvenWithinTheSameSecond) {
  EXPECT_EQ(Query(p.db(), kBank, "Key"), "1");
  // Same length, same inode, a few milliseconds later: only the finer file time tells.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Written past databank::Set, so nothing in this store is told of the change; the next Query has
  // to notice it from the file.
  p.Write(kBank, "Key=9\r\nB=2\r\nC=3\r\nD=4\r\n");
  EXPECT_EQ(Query(p.db(), kBank, "Key"), "9");
}

TEST_F(CachesTest, FourthFillPushesOutTheFirst) {
  for (const char* key : {"Key", "B", "C", "D"}) Query(p.db(), kBank, key);
  // Key was filled first and B, C and D after it, so it must be read from the file again. This
  // read is a fill too, yet it must not cost D, the newest slot, its place.
  Query(p.db(), kBank, "Key");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat serial 1 Query [Key] ==>> [1]");
  Query(p.db(), kBank, "D");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat Query [D] ==>> DeCached from read cache [4]");
}

TEST_F(CachesTest, WriteCacheAnswersOnlyWhileWriteCachesAreOn) {
  databank::Set(p.db(), kBank, "B", "7");
  EXPECT_EQ(Query(p.db(), kBank, "B"), "7");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat Query [B] ==>> DeCached from write cache [7]");
  databank::Set(p.db(), kBank, "B", "7");
  EXPECT_EQ(LastLog(),
            "Database C:\\Cache.dat Set [B] ==>> DeCached from write cache [7] value already "
            "recorded");

  p.db().WriteCachesOff = true;
  // Drops the slot that B filled while write caches were still on; otherwise the loop below would
  // find its path and could not show that Set of C filled nothing.
  databank::ClearCaches(p.db());
  databank::Set(p.db(), kBank, "C", "8");
  EXPECT_EQ(Query(p.db(), kBank, "C"), "8");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat serial 1 Query [C] ==>> [8]");
  for (const auto& slot : p.db().WriteCache.slots) EXPECT_TRUE(slot.path.empty());
}

TEST_F(CachesTest, CachesOffReadsTheFileEveryTime) {
  p.db().CachesOff = true;
  Query(p.db(), kBank, "Key");
  Query(p.db(), kBank, "Key");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat serial 1 Query [Key] ==>> [1]");
}

TEST_F(CachesTest, UncacheDropsByKeyOrPathInAnyCase) {
  Query(p.db(), kBank, "KEY");
  // The name is trimmed and matched in any case, unlike a lookup in the read cache. Without the
  // drop, the next Query would log "DeCached".
  databank::Uncache(p.db(), "  key ");
  Query(p.db(), kBank, "KEY");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat serial 1 Query [KEY] ==>> [1]");

  Query(p.db(), kBank, "B");
  databank::Uncache(p.db(), "c:\\cache.DAT");
  Query(p.db(), kBank, "B");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat serial 1 Query [B] ==>> [2]");
}

TEST_F(CachesTest, ClearCachesEmptiesAllFiveAndResetsTheirRotation) {
  Query(p.db(), kBank, "Key");
  databank::NextSerial(p.db(), kBank, "P");
  databank::LineCount(p.db(), kBank);
  databank::QueryByLineNumber(p.db(), kBank, 1);
  databank::ClearCaches(p.db());
  EXPECT_EQ(p.db().ReadCache.index, 0u);
  EXPECT_EQ(p.db().SerialCache.index, 0u);
  EXPECT_EQ(p.db().LineCountCache.slots[1].count, 0);
  EXPECT_TRUE(p.db().LineEntryCache.slots[1].name.empty());
  // The same key was read before the clearing, so "serial 1" here shows that its slot is really
  // gone.
  Query(p.db(), kBank, "Key");
  EXPECT_EQ(LastLog(), "Database C:\\Cache.dat serial 1 Query [Key] ==>> [1]");
}

TEST(FileStampTest, ChangesWithTheFileAndIsEmptyWithoutOne) {
  TempPrefix p;
  EXPECT_EQ(databank::FileStamp(p.db(), "C:\\none"), "");
  p.Write("C:\\f", "a");
  std::string first = databank::FileStamp(p.db(), "C:\\f");
  EXPECT_EQ(first, databank::FileStamp(p.db(), "C:\\f"));
  EXPECT_EQ(first.substr(0, 2), "1 ");
  // Both contents are one byte long, so the length cannot tell them apart; the pause gives the
  // second write a later file time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  p.Write("C:\\f", "b");
  EXPECT_NE(first, databank::FileStamp(p.db(), "C:\\f"));
}

}  // namespace
