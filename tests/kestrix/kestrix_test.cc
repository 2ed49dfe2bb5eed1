// Kestrix's model on a real prefix: the Organizer over the shared files, and the transfer
// manager over the transfer service's records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "base/byte_amount.h"
#include "kestrix/messages.h"
#include "kestrix/organizer.h"
#include "kestrix/transfer_manager.h"
#include "kestrix/transfer_order.h"
#include "support/kestrix_computer.h"

namespace {

using testing_support::kCollection;
using testing_support::KestrixComputer;
using testing_support::kSecondDate;

// Drives the model through its free functions, as a window would: each changes the one Kestrix
// object, and the tests then read its rows, reports and notices. The Organizer tests put real
// files under the prefix, while the transfer tests write the service's records by hand and call
// RefreshTransfers to have them seen. Time comes from the prefix's clock, so dates and speeds are
// exact. The transfer fixture builds on this one and has already refreshed once when a test
// begins.
class KestrixTest : public ::testing::Test {
 protected:
  // The rows of the Organizer as they are shown, each "number|name|folder|description|size|
  // modified".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const sharing::SharedFile& file : k.organizer.files) {
      kestrix::FileCells c = kestrix::CellsOf(file);
      rows.push_back(std::to_string(file.number) + "|" + c.name + "|" + c.folder + "|" +
                     c.description + "|" + c.size + "|" + c.modified);
    }
    return rows;
  }
  // Each file holds its own one-letter name, so each has size 1, and a to d become rows 1 to 4.
  void ShareFourFiles() {
    for (const char* name : {"a", "b", "c", "d"}) pc.WriteFile(std::string("C:\\S\\") + name, name);
    kestrix::AddFiles(k, {"C:\\S"});
  }

  // Must stay declared before k, which is bound to the Kestrix inside it.
  KestrixComputer pc;
  kestrix::Kestrix& k = pc.kestrix;
};

TEST_F(KestrixTest, AFolderIsWalkedToTheBottomOnceEvenThroughALinkBackUp) {
  pc.WriteFile("C:\\Share\\a.txt", "12345");
  pc.WriteFile("C:\\Share\\b.txt", "");
  pc.WriteFile("C:\\Share\\Sub\\c.txt", "abc", kSecondDate);
  // The link in Sub leads back to Share; a walk that followed it blindly would meet a.txt again
  // under a longer path and not come to an end.
  ASSERT_EQ(symlink("..", pc.p.os().HostPath("C:\\Share\\Sub\\Up").c_str()), 0);
  // Blanks around the name and its letter case do not matter, and the choice describes the files
  // added after it.
  ASSERT_TRUE(kestrix::ChooseCategory(k, " audio "));
  kestrix::AddFiles(k, {"C:\\Share"});
  EXPECT_EQ(k.organizer.report, "Added 3 files");
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "1|a.txt|C:\\Share|Audio file|5|12-11-2005 19:16:05",
                        "2|b.txt|C:\\Share|Audio file|0|12-11-2005 19:16:05",
                        "3|c.txt|C:\\Share\\Sub|Audio file|3|01-02-2006 08:30:00",
                    }));
  EXPECT_EQ(k.organizer.files[0].url, "orv://PC1/C:\\Share\\a.txt");

  // Paths name files whatever their letter case; what is not there is reported, not added.
  EXPECT_FALSE(kestrix::ChooseCategory(k, "Cheese"));
  // The first path is row 1 in other letters, so it counts as already shared. The missing one is
  // named in the report without stopping the call.
  kestrix::AddFiles(k, {"c:\\share\\A.TXT", "C:\\Missing"});
  EXPECT_EQ(k.organizer.report,
            "Added 0 files, 1 already shared; C:\\Missing: no such file or folder");
  EXPECT_EQ(k.organizer.files.size(), 3u);
}

// Without a category chosen, a file is described by what its type suggests.
TEST_F(KestrixTest, FilesAddedWithoutACategoryAreDescribedByTheirType) {
  // The ending decides, whatever its letter case. MP3 has a description apart from other audio,
  // and an unknown ending or none at all gives "Other file".
  const char* names[] = {"a song.MP3",       "tone.flac", "sky.jpeg",
                         "drone flight.mov", "notes.txt", "Überblick.pdf",
                         "tool.deb",         "data.xyz",  "README"};
  for (const char* name : names) pc.WriteFile(std::string("C:\\Mixed\\") + name, "x");
  kestrix::AddFiles(k, {"C:\\Mixed"});
  // Keyed by name, so the check does not depend on where the walk puts a name such as
  // "Überblick.pdf".
  std::map<std::string, std::string> described;
  for (const sharing::SharedFile& file : k.organizer.files) {
    described[kestrix::CellsOf(file).name] = file.description;
  }
  EXPECT_EQ(described, (std::map<std::string, std::string>{{"a song.MP3", "MP3 file"},
                                                           {"tone.flac", "Audio file"},
                                                           {"sky.jpeg", "Picture file"},
                                                           {"drone flight.mov", "Movie file"},
                                                           {"notes.txt", "Text file"},
                                                           {"Überblick.pdf", "Documentation file"},
                                                           {"tool.deb", "Software file"},
                                                           {"data.xyz", "Other file"},
                                                           {"README", "Other file"}}));
}

TEST_F(KestrixTest, ACancelledWalkKeepsWhatItHadAdded) {
  // Progress comes every 256 files: the walk is cancelled at the first report, of 600.
  std::vector<std::string> seen;
  for (int i = 0; i < 600; ++i) {
    char name[16];
    // The zero padding makes name order the same as number order, so the 256th file seen is f255.
    std::snprintf(name, sizeof name, "f%03d", i);
    pc.WriteFile(std::string("C:\\S\\") + name, "x");
  }
  kestrix::AddFiles(k, {"C:\\S"}, [&](const sharing::AddProgress& progress) {
    seen.push_back(std::to_string(progress.files_seen) + " " + progress.current);
    // Returning false cancels. The file just reported is already added and stays, and no second
    // report comes at 512.
    return false;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"256 C:\\S\\f255"}));
  EXPECT_EQ(k.organizer.report, "Added 256 files; cancelled");
  EXPECT_EQ(Rows().size(), 256u);
  EXPECT_EQ(Rows().back(), "256|f255|C:\\S|Other file|1|12-11-2005 19:16:05");
}

TEST_F(KestrixTest, RemovedRowsLeaveTheOthersInOrderWithoutGaps) {
  ShareFourFiles();
  kestrix::DescribeFile(k, 2, "The second");
  // The numbers mean the rows as they stood before the call: 1 and 3 are a and c, even though c
  // would be row 2 once a is gone. The 9 names no row and is not counted.
  kestrix::RemoveFiles(k, {1, 3, 9});
  EXPECT_EQ(k.organizer.report, "Removed 2 files");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|b|C:\\S|The second|1|12-11-2005 19:16:05",
                                              "2|d|C:\\S|Other file|1|12-11-2005 19:16:05"}));
  // The saved collection is renumbered too; with two files left, no third entry may remain.
  EXPECT_EQ(pc.p.Read(kCollection).find("FileName3"), std::string::npos);

  // A number that names no row changes nothing, and makes no entry.
  std::string before = pc.p.Read(kCollection);
  kestrix::DescribeFile(k, 7, "Nobody");
  kestrix::RemoveFiles(k, {7});
  EXPECT_EQ(k.organizer.report, "Removed 0 files");
  EXPECT_EQ(pc.p.Read(kCollection), before);
}

TEST_F(KestrixTest, RescanRecordsChangedFilesAndMarksTheOnesThatWent) {
  ShareFourFiles();
  pc.WriteFile("C:\\S\\b", "longer", kSecondDate);
  pc.p.os().Remove("C:\\S\\c");
  // File b grew from 1 to 6 bytes and has a new date, so it counts as changed. File c is gone but
  // keeps its row and its last known size, and only the date cell turns to "missing".
  kestrix::RescanFiles(k);
  EXPECT_EQ(k.organizer.report, "Rescanned: 1 file changed, 1 missing");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|a|C:\\S|Other file|1|12-11-2005 19:16:05",
                                              "2|b|C:\\S|Other file|6|01-02-2006 08:30:00",
                                              "3|c|C:\\S|Other file|1|missing",
                                              "4|d|C:\\S|Other file|1|12-11-2005 19:16:05"}));
  EXPECT_TRUE(k.organizer.files[2].missing);
  kestrix::RemoveFiles(k, {3});
  // The first rescan stored b's new size and date, so b no longer counts as changed, and c went
  // with its row.
  kestrix::RescanFiles(k);
  EXPECT_EQ(k.organizer.report, "Rescanned: 0 files changed, 0 missing");
}

// Four transfers as the transfer service records them: a finished download, a failed one, an
// upload on its way and a download whose size is not known yet.
class TransferManagerTest : public KestrixTest {
 protected:
  void SetUp() override {
    pc.RecordDownload("1", "a.mp3", "done");
    pc.Record("1", {{" size", "100"}, {" bytes", "100"}});
    pc.RecordDownload("2", "b.mp3", "failed: refused by PC2: not in the local collection");
    // The empty key holds the record's own value, the url. A local path under " from" makes this
    // an upload.
    pc.Record("3", {{"", "orv://PC3/C:\\Up\\c.mp3"},
                    {" action", "Copy"},
                    {" from", "C:\\Music\\c.mp3"},
                    {" state", "requested"},
                    {" size", "2097152"},
                    {" bytes", "1048576"}});
    pc.RecordDownload("4", "d.mp3", "requested");
    // This is the first look: it sets the byte counts that speeds are measured from, and takes
    // what has already ended as old news.
    kestrix::RefreshTransfers(k);
  }
  const kestrix::TransferRow& Row(const std::string& id) {
    const kestrix::TransferRow* row = kestrix::FindTransfer(k, id);
    EXPECT_NE(row, nullptr) << id;
    return *row;
  }
};

TEST_F(TransferManagerTest, TransfersAreListedNewestFirstWithWhatFitsEach) {
  struct Expected {
    const char* id;
    kestrix::Phase phase;
    bool cancel, retry, open;
    const char* progress;
    std::optional<int> percent;
  } expected[] = {
      {"4", kestrix::Phase::kRunning, true, false, false, "", std::nullopt},
      {"3", kestrix::Phase::kRunning, true, false, false, "1.0 MB of 2.0 MB", 50},
      {"2", kestrix::Phase::kFailed, false, true, false, "", 0},  // no busy bar once ended
      {"1", kestrix::Phase::kDone, false, false, true, "100 B of 100 B", 100},
  };
  // Stops the test on a mismatch, since the loop below indexes the rows by the length of the
  // expected list.
  ASSERT_EQ(k.transfers.rows.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const kestrix::TransferRow& row = k.transfers.rows[i];
    const Expected& e = expected[i];
    EXPECT_EQ(row.transfer.id, e.id);
    EXPECT_EQ(row.phase, e.phase) << e.id;
    EXPECT_EQ(kestrix::CanCancel(row), e.cancel) << e.id;
    EXPECT_EQ(kestrix::CanRetry(row), e.retry) << e.id;
    EXPECT_EQ(kestrix::CanOpenFolder(row), e.open) << e.id;
    EXPECT_EQ(kestrix::ProgressText(row), e.progress) << e.id;
    // Transfer 3 gives 1048576 of 2097152, so 50. No value means the size is unknown while the
    // transfer still runs, which differs from the 0 of one that failed.
    EXPECT_EQ(kestrix::PercentDone(row), e.percent) << e.id;
  }
  // An upload names where it goes as its url, and the file it reads here as its target.
  EXPECT_TRUE(Row("3").transfer.upload);
  EXPECT_EQ(Row("3").transfer.url, "orv://PC3/C:\\Up\\c.mp3");
  EXPECT_EQ(Row("3").transfer.to, "C:\\Music\\c.mp3");
  EXPECT_EQ(kestrix::FolderToOpen(k, "1"), "C:\\Downloads");
  // Still running, so there is no finished file whose folder could be opened.
  EXPECT_EQ(kestrix::FolderToOpen(k, "4"), std::nullopt);
  pc.Record("3", " state", "done");
  // A file right under the drive checks that its folder keeps the backslash, as "C:\\" and not
  // "C:".
  pc.Record("4", " to", "C:\\d.mp3");
  pc.Record("4", " state", "done");
  kestrix::RefreshTransfers(k);
  // For an upload the folder is that of the local file it read, not of the url it went to.
  EXPECT_EQ(kestrix::FolderToOpen(k, "3"), "C:\\Music");
  EXPECT_EQ(kestrix::FolderToOpen(k, "4"), "C:\\");
}

TEST_F(TransferManagerTest, SpeedIsTheChangeOfBytesOverAtLeastASecond) {
  // One look alone gives nothing to compare with.
  EXPECT_EQ(kestrix::SpeedText(Row("3")), "");
  pc.p.clock().Advance(std::chrono::milliseconds(500));
  pc.Record("3", " bytes", "1572864");
  // This look comes too soon to count, and it must not become the new starting point either.
  kestrix::RefreshTransfers(k);
  EXPECT_EQ(kestrix::SpeedText(Row("3")), "") << "half a second is too short to tell";
  pc.p.clock().Advance(std::chrono::milliseconds(1500));
  pc.Record("3", " bytes", "2097152");
  kestrix::RefreshTransfers(k);
  // Measured from the first look: 2097152 - 1048576 bytes over 2 seconds is 524288 a second. Had
  // the look at half a second been taken as the start, it would be 524288 bytes over 1.5 seconds,
  // about 341.3 KB/s.
  EXPECT_EQ(kestrix::SpeedText(Row("3")), "512.0 KB/s");
  pc.p.clock().Advance(std::chrono::milliseconds(1000));
  kestrix::RefreshTransfers(k);
  // Exactly one second is long enough, and no change in bytes reads as zero, not as unknown.
  EXPECT_EQ(kestrix::SpeedText(Row("3")), "0 B/s");
  pc.Record("3", " state", "done");
  kestrix::RefreshTransfers(k);
  EXPECT_EQ(kestrix::SpeedText(Row("3")), "");
}

TEST_F(TransferManagerTest, ATransferThatEndsIsToldOnceButNotWhatEndedBeforeTheFirstLook) {
  // Transfers 1 and 2 had ended before the refresh in SetUp, so nothing is told about them.
  EXPECT_TRUE(k.notices.empty());
  pc.Record("3", " state", "failed: the file arrived damaged");
  pc.Record("4", " state", "done");
  kestrix::RefreshTransfers(k);
  // Notices follow the rows, newest first, so 4 comes before 3 although 3 was recorded first. The
  // text after "failed: " becomes the reason.
  EXPECT_EQ(k.notices,
            (std::vector<kestrix::Notice>{{"Transfer done", "d.mp3 is at C:\\Downloads\\d.mp3"},
                                          {"Transfer failed", "c.mp3: the file arrived damaged"}}));
  k.notices.clear();
  pc.RecordDownload("5", "e.mp3", "requested");
  // The new transfer is seen running first; otherwise its end could go untold merely for being
  // new.
  kestrix::RefreshTransfers(k);
  kestrix::CancelTransfer(k, "5");
  kestrix::RefreshTransfers(k);
  EXPECT_TRUE(k.notices.empty()) << "nor is one the user cancelled";
}

TEST_F(TransferManagerTest, CancelAndRetryAskOnlyWhereTheyFit) {
  kestrix::CancelTransfer(k, "4");
  EXPECT_EQ(k.transfers.report, "Transfer 4 is being cancelled");
  EXPECT_EQ(pc.Recorded("4", " state"), "cancel requested");
  // The row shows the cancel at once, without a refresh, while the record still says only that it
  // was asked for.
  EXPECT_EQ(Row("4").phase, kestrix::Phase::kCancelled);
  struct Refused {
    void (*action)(kestrix::Kestrix&, const std::string&);
    const char* id;
    const char* report;
  } refused[] = {{kestrix::CancelTransfer, "4", "Transfer 4 is not running"},
                 {kestrix::CancelTransfer, "1", "Transfer 1 is not running"},
                 {kestrix::RetryTransfer, "4", "Transfer 4 is still being cancelled"},
                 {kestrix::RetryTransfer, "3", "Transfer 3 has neither failed nor been cancelled"},
                 {kestrix::CancelTransfer, "9", "There is no transfer 9"},
                 {kestrix::RetryTransfer, "", "There is no transfer "}};
  // The order matters: 4 is refused only because the cancel above has already changed its row.
  for (const Refused& r : refused) {
    r.action(k, r.id);
    EXPECT_EQ(k.transfers.report, r.report);
  }
  EXPECT_EQ(pc.Recorded("1", " state"), "done");
  // A retry writes its request here, as the later check reads it, so no file means the refusals
  // asked for nothing.
  EXPECT_FALSE(pc.p.Exists("C:\\ORV\\ZELK\\1"));

  // A failed download is asked for again from the transfer service, as the window asks for one.
  // A cancelled one too, once its cancel has ended.
  pc.Record("4", " state", "cancelled");
  kestrix::RefreshTransfers(k);
  // The phase was already kCancelled before; it is the recorded state "cancelled" that now lets
  // the row be retried.
  EXPECT_TRUE(kestrix::CanRetry(Row("4")));
  kestrix::RetryTransfer(k, "2");
  EXPECT_EQ(k.transfers.report, "Transfer 2 is asked for again");
  EXPECT_EQ(kestrix::FindTransfer(k, "2"), nullptr) << "the new transfer takes its row";
  EXPECT_NE(pc.p.Read("C:\\ORV\\ZELK\\1")
                .find("fteAction Copy\r\nFromName PC2\r\nFromPath C:\\Music\\b.mp3\r\nToPath "
                      "C:\\Downloads\\b.mp3"),
            std::string::npos)
      << pc.p.Read("C:\\ORV\\ZELK\\1");
}

// What ended leaves the view when the user clears it; what still runs, or is being cancelled,
// stays, and the records stay with the engine.
TEST_F(TransferManagerTest, ClearFinishedTakesOnlyWhatEndedOutOfTheView) {
  kestrix::CancelTransfer(k, "4");
  // Transfers 1 and 2 go. Transfer 4 already has the phase kCancelled, so the phase alone cannot
  // decide what is cleared.
  kestrix::ClearFinished(k);
  EXPECT_EQ(k.transfers.report, "Cleared 2 finished transfers");
  std::vector<std::string> shown;
  for (const kestrix::TransferRow& row : k.transfers.rows) shown.push_back(row.transfer.id);
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3"}));
  EXPECT_EQ(pc.Recorded("1", " state"), "done");
}

// A click on a header sorts by that column, a second one turns the order round; rows that tie
// stay newest first, and the order holds as the transfers are looked at again.
TEST_F(TransferManagerTest, TheListSortsByTheColumnClicked) {
  // Joins the ids in row order; this reads clearly because each id is a single digit.
  auto ids = [&] {
    std::string shown;
    for (const kestrix::TransferRow& row : k.transfers.rows) shown += row.transfer.id;
    return shown;
  };
  struct Case {
    kestrix::TransferColumn column;
    const char* ascending;
    const char* descending;
  } cases[] = {
      // By what the column shows: an upload's source is the file here, C:\Music\c.mp3.
      {kestrix::TransferColumn::kSource, "3124", "4213"},
      {kestrix::TransferColumn::kState, "1243", "4321"},
      // Unknown size counts as not begun; failed shows no progress.
      {kestrix::TransferColumn::kProgress, "4231", "1324"},
  };
  // In both directions of the state column 4 stands before 3, as they tie. Turning the whole list
  // round would put 3 first.
  for (const Case& c : cases) {
    kestrix::SortTransfersBy(k, c.column);
    EXPECT_EQ(ids(), c.ascending) << static_cast<int>(c.column);
    kestrix::SortTransfersBy(k, c.column);
    EXPECT_EQ(ids(), c.descending) << static_cast<int>(c.column);
    // The last case leaves the list sorted by progress, ascending, which the check after the loop
    // relies on.
    kestrix::SortTransfersBy(k, c.column);  // ascending again for the next
  }
  pc.Record("4", " size", "100");
  pc.Record("4", " bytes", "90");
  kestrix::RefreshTransfers(k);
  // Transfer 4 now stands at 90 percent, so it moves from the front to between 3 at 50 and 1 at
  // 100.
  EXPECT_EQ(ids(), "2341");
  EXPECT_EQ(kestrix::TransferColumnNamed("Speed"), kestrix::TransferColumn::kSpeed);
  EXPECT_EQ(kestrix::TransferColumnNamed("size"), std::nullopt);
}

TEST_F(KestrixTest, TextsForTheUserAreKeptAndEachNewOneIsToldOnce) {
  std::vector<transfers::UserMessage> texts = {{"PC2", "Hello", "12-11-2005 19:16:05"}};
  // The first list only sets what is already known, so old texts raise no notice when the program
  // starts.
  kestrix::TakeMessages(k, texts);
  EXPECT_TRUE(k.notices.empty());
  texts.push_back({"PC3", "Your file is here", "12-11-2005 19:20:00"});
  kestrix::TakeMessages(k, texts);
  // The whole list is handed over each time; the same list again must add neither a text nor a
  // notice.
  kestrix::TakeMessages(k, texts);
  EXPECT_EQ(k.messages.list.size(), 2u);
  EXPECT_EQ(k.notices, (std::vector<kestrix::Notice>{{"Message from PC3", "Your file is here"}}));
}

TEST(KestrixAmountTest, AmountsReadAsAPersonSaysThem) {
  struct Case {
    double bytes;
    const char* text;
  } cases[] = {{0, "0 B"},       {1023, "1023 B"},          {1024, "1.0 KB"},
               {1536, "1.5 KB"}, {1024.0 * 1024, "1.0 MB"}, {5.5 * 1024 * 1024 * 1024, "5.5 GB"}};
  // The unit changes at exactly 1024, and from KB upwards one decimal is shown: 1536 / 1024 is
  // 1.5.
  for (const Case& c : cases) EXPECT_EQ(text::AmountText(c.bytes), c.text) << c.bytes;
}

}  // namespace
