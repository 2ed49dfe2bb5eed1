// The kept copies of databank files: a change by another program is always seen, reads answered
// from a copy give what reading the file gives (results, files and IO log alike), and the copies
// stay within their budget.
#include "databank/file_copies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "databank/caches.h"
#include "databank/entries.h"
#include "databank/entry_search.h"
#include "databank/io_log.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "support/process.h"
#include "support/temp_prefix.h"

namespace {

using databank::Query;
using testing_support::TempPrefix;

constexpr const char* kBank = "C:\\Copies\\bank.dat";

// Long enough after a write for the file to count as settled, so that its copy is kept.
void LetSettle(TempPrefix& p) { p.clock().Advance(std::chrono::milliseconds(15)); }

void Prepare(TempPrefix& p) {
  p.os().CreateFolders("C:\\Copies");
  p.os().CreateFolders("C:\\TEMP");
  databank::InitDatabankAccess(p.db());
  databank::StartDatabaseIOLog(p.db(), false);
}

class FileCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(p); }
  TempPrefix p;
};

// Each change keeps the file's length and inode, and the last one even puts its last-write time
// back: only the time of the last change (which no program can set) tells.
TEST_F(FileCopiesTest, AChangeByAnotherProcessKeepingLengthAndInodeIsSeen) {
  struct Change {
    const char* script;  // run by the shell with the file's host path as $0
    const char* value;   // of Key afterwards
  };
  const Change changes[] = {
      {"printf 'Key=2\\r\\n' 1<>\"$0\"", "2"},
      {": > \"$0\" && printf 'Key=3\\r\\nB=2\\r\\n' >> \"$0\"", "3"},
      {"touch -r \"$0\" \"$0.ref\" && printf 'Key=4\\r\\n' 1<>\"$0\" && touch -m -r \"$0.ref\" "
       "\"$0\"",
       "4"},
  };
  p.Write(kBank, "Key=1\r\nB=2\r\n");
  std::string host = p.os().HostPath(kBank);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.script);
    LetSettle(p);
    // B keeps its value; reading it keeps the copy without caching Key.
    databank::ClearCaches(p.db());
    ASSERT_EQ(Query(p.db(), kBank, "B"), "2");
    ASSERT_EQ(p.db().Copies.kept.size(), 1u);
    ASSERT_EQ(testing_support::RunProcess({"/bin/sh", "-c", change.script, host}).status, 0);
    EXPECT_EQ(Query(p.db(), kBank, "Key"), change.value);
  }
}

// A read answered from a copy takes no turn, so it must never stand for a databank whose rewrite
// was killed: the rename that starts every rewrite gives the path another file.
TEST_F(FileCopiesTest, ARewriteKilledAfterTheCopyWasKeptIsRecoveredByTheNextRead) {
  constexpr const char* kSwap = "C:\\TEMP\\DSP.Copies.bank.dat.TMP";
  struct Case {
    const char* what;
    const char* left_at_the_path;  // nullptr: killed before it created the databank anew
  } cases[] = {{"killed while copying back", "A=1\r\nB="}, {"killed after the rename", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.Write(kBank, "A=1\r\nB=2\r\nC=3\r\n");
    LetSettle(p);
    databank::ClearCaches(p.db());
    ASSERT_EQ(Query(p.db(), kBank, "A"), "1");
    ASSERT_EQ(p.db().Copies.kept.size(), 1u);
    p.os().Rename(kBank, kSwap);
    if (c.left_at_the_path) p.Write(kBank, c.left_at_the_path);
    EXPECT_EQ(Query(p.db(), kBank, "C"), "3");
    EXPECT_FALSE(p.Exists(kSwap));
    EXPECT_EQ(Query(p.db(), kBank, "A"), "1");
  }
}

TEST_F(FileCopiesTest, AFileChangedMomentsBeforeItsReadIsNotKept) {
  p.db().Copies.settle_ns = 3'600'000'000'000;  // every file is fresh
  p.Write(kBank, "Key=1\r\n");
  EXPECT_EQ(Query(p.db(), kBank, "Key"), "1");
  EXPECT_TRUE(p.db().Copies.kept.empty());
}

TEST_F(FileCopiesTest, CopiesStayWithinTheirBudgetAndABiggerFileIsReadLineByLine) {
  databank::FileCopies& copies = p.db().Copies;
  copies.max_files = 2;
  copies.max_bytes = 4096;
  std::string big;
  for (int i = 1; i <= 300; ++i)
    big += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  ASSERT_GT(big.size(), copies.max_bytes);
  p.Write("C:\\Copies\\big.dat", big);
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
    p.Write(std::string("C:\\Copies\\") + name, "Key1=small\r\n");
  }
  LetSettle(p);

  EXPECT_EQ(Query(p.db(), "C:\\Copies\\big.dat", "Key300"), "value 300");
  EXPECT_EQ(p.LogMessages().back(),
            "Database C:\\Copies\\big.dat serial 1 Query [Key300] ==>> [value 300]");
  EXPECT_TRUE(copies.kept.empty());
  EXPECT_EQ(databank::NextSerial(p.db(), "C:\\Copies\\big.dat", "Key"), 301);

  for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
    EXPECT_EQ(Query(p.db(), std::string("C:\\Copies\\") + name, "Key1"), "small");
  }
  ASSERT_EQ(copies.kept.size(), 2u);
  EXPECT_EQ(copies.kept.front().path, "C:\\Copies\\c.dat");  // the most recently used first
  EXPECT_EQ(copies.kept.back().path, "C:\\Copies\\b.dat");
  size_t held = 0;
  for (const auto& kept : copies.kept) held += kept.copy->Footprint();
  EXPECT_EQ(copies.bytes, held);
  EXPECT_LE(copies.bytes, copies.max_bytes);
}

using Operation = std::function<std::string(databank::Store&)>;

// One step of the comparison: an operation on a store, and what it gives as text.
struct Step {
  const char* what;
  Operation run;
};

Operation Reading(const char* key, const char* name = kBank) {
  return [=](databank::Store& db) { return Query(db, name, key); };
}

Operation Writing(const char* key, const char* value, const char* name = kBank) {
  return [=](databank::Store& db) {
    databank::Set(db, name, key, value);
    return std::string();
  };
}

Operation NextItem(const char* prefix) {
  return
      [=](databank::Store& db) { return std::to_string(databank::NextSerial(db, kBank, prefix)); };
}

// The channel a read reports is the lowest one free, also when it opened nothing.
Operation WithAFileOpen(Operation inner) {
  return [=](databank::Store& db) {
    platform::File held = db.os.OpenRead("C:\\Copies\\empty.dat");
    return inner(db);
  };
}

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"read", Reading("Colour")},
      {"read again, from the read cache", Reading("Colour")},
      {"read of a key in other case and with blanks", Reading(" SHAPE ")},
      {"read of the first of two lines of a key", Reading("twice")},
      {"read of an absent key", Reading("Missing")},
      {"read while another file is open", WithAFileOpen(Reading("Item1"))},
      {"read of a key holding '='", Reading("a=b")},
      {"read of an empty value removes it", Reading("Empty")},
      {"in-place write", Writing("Colour", "red")},
      {"read after it", Reading("Colour")},
      {"in-place write to a line with blanks", Writing("shape", "box")},
      {"write that does not fit", Writing("Colour", "turquoise")},
      {"append", Writing("New", "1")},
      {"removal", Writing("twice", "")},
      {"next serial", NextItem("Item")},
      {"serial append",
       [](databank::Store& db) {
         databank::AppendSerial(db, kBank, "Item", "d");
         return std::string();
       }},
      {"serial search",
       [](databank::Store& db) { return databank::FindSerial(db, kBank, "Item", "B"); }},
      {"entry search", [](databank::Store& db) { return databank::FindEntry(db, kBank, "turq"); }},
      {"serial removal",
       [](databank::Store& db) {
         databank::RemoveSerial(db, kBank, "Item", "b");
         return std::string();
       }},
      {"next serial after it, while another file is open", WithAFileOpen(NextItem("Item"))},
      {"next serial over an empty item", NextItem("Gap")},
      {"in-place write into a long list", Writing("Long5", "v5")},
      {"read in the list", Reading("Long7")},
      {"read beyond the list", Reading("Long40")},
      {"next serial past keys in the caches", NextItem("Long")},
      {"next serial again, its number forgotten",
       [](databank::Store& db) {
         databank::Uncache(db, "Long");
         return std::to_string(databank::NextSerial(db, kBank, "  Long"));
       }},
      {"read of a missing databank", Reading("x", "C:\\Copies\\none.dat")},
      {"read of an empty databank", Reading("x", "C:\\Copies\\empty.dat")},
      {"append to a file without a last line end", Writing("b", "2", "C:\\Copies\\open.dat")},
  };
  return steps;
}

std::string LongList() {
  std::string list;
  for (int i = 1; i <= 30; ++i)
    list += "long" + std::to_string(i) + "=x" + std::to_string(i) + "\r\n";
  return list;
}

void WriteBanks(TempPrefix& p) {
  p.Write(kBank,
          "Colour=green\r\n  Shape  =  circle \r\nno entry here\r\ntwice=first\r\nTWICE=second\r\n"
          "Empty=   \r\nItem1=a\r\nItem2=b\r\nItem3=c\r\nGap1=x\r\nGap2=\r\nGap3=z\r\n" +
              LongList());
  p.Write("C:\\Copies\\empty.dat", "");
  p.Write("C:\\Copies\\open.dat", "a=1");
}

// What a store's read cache holds, apart from the stamps (the files of two prefixes differ).
std::vector<std::string> ReadCacheOf(databank::Store& db) {
  std::vector<std::string> held{std::to_string(db.ReadCache.index)};
  for (const auto& slot : db.ReadCache.slots)
    held.push_back(slot.path + "|" + slot.key + "|" + slot.value);
  return held;
}

// With the write cache on, reads after writes come from it; off, as in the running program, they
// read the file (or its copy). Without the IO log, the read cache is all that tells the reads.
class FileCopiesComparison : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(FileCopiesComparison, ReadsFromCopiesGiveWhatReadingTheFileGives) {
  auto [write_caches_off, io_log] = GetParam();
  TempPrefix with;
  TempPrefix without;
  for (TempPrefix* p : {&with, &without}) {
    Prepare(*p);
    WriteBanks(*p);
    p->db().WriteCachesOff = write_caches_off;
    p->db().IOLogOn = io_log;
  }
  without.db().Copies.max_bytes = 0;
  bool copy_used = false;
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.what);
    LetSettle(with);
    LetSettle(without);
    copy_used = copy_used || !with.db().Copies.kept.empty();
    EXPECT_EQ(step.run(with.db()), step.run(without.db()));
    EXPECT_EQ(with.Read(kBank), without.Read(kBank));
    EXPECT_EQ(with.Read("C:\\Copies\\open.dat"), without.Read("C:\\Copies\\open.dat"));
    EXPECT_EQ(with.LogMessages(), without.LogMessages());
    EXPECT_EQ(ReadCacheOf(with.db()), ReadCacheOf(without.db()));
    with.ClearLog();
    without.ClearLog();
  }
  EXPECT_TRUE(copy_used);
  EXPECT_TRUE(without.db().Copies.kept.empty());
}

INSTANTIATE_TEST_SUITE_P(WriteCachesAndLog, FileCopiesComparison,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

}  // namespace
