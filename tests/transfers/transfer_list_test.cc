// The transfers as other programs see them in the engine's records, and the wishes they may add:
// a cancel for a running transfer, a new request for one that failed or was cancelled.
#include "transfers/transfer_list.h"

#include <gtest/gtest.h>

#include "databank/entries.h"
#include "support/temp_prefix.h"
#include "support/transfer_records.h"

namespace {

using testing_support::TempPrefix;
using testing_support::TransferKey;
using testing_support::TransferRecordText;
using transfers::Transfer;

constexpr const char* kRecords = "C:\\Transfers.dat";
constexpr const char* kSeparator = "--- Entry by CFP Default on 11-12-2005 19:16:05.5703125\r\n";

class TransferListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Write("C:\\Pathbook",
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nZELK_COMM=C:\\ZELK\r\n"
            "ORVC Transfers=C:\\Transfers.dat\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
    p.os().CreateFolders("C:\\ZELK");
    // As the engine records them: a download, an upload of this computer, a deletion, a file
    // that PC3 sends here, a download that has not heard its size yet.
    p.Write(kRecords, TransferRecordText(1, {{"", "orv://PC2/C:\\Music\\a.mp3"},
                                             {" to", "C:\\Downloads\\a.mp3"},
                                             {" state", "failed: refused by PC2: no such file"},
                                             {" waiting", "waiting for PC2 since 09:00:00"}}) +
                          TransferRecordText(2, {{"", "orv://PC2/C:\\In\\b.txt"},
                                                 {" action", "Copy"},
                                                 {" from", "C:\\b.txt"},
                                                 {" size", "10"},
                                                 {" bytes", "4"},
                                                 {" state", "requested"}}) +
                          TransferRecordText(3, {{"", "orv://PC2/C:\\In\\old.txt"},
                                                 {" action", "Delete"},
                                                 {" state", "failed: refused"}}) +
                          TransferRecordText(4, {{"", "orv://PC3/C:\\c.bin"},
                                                 {" to", "C:\\Shared\\c.bin"},
                                                 {" upload", "7"},
                                                 {" state", "cancelled"},
                                                 {" size", "2048"},
                                                 {" bytes", "1024"}}) +
                          TransferRecordText(5, {{"", "orv://PC2/C:\\Music\\d.mp3"},
                                                 {" to", "C:\\Downloads\\d.mp3"},
                                                 {" state", "requested"},
                                                 {" request", "0f3a"},
                                                 {" waiting", "waiting for PC2 since 21:04:10"}}));
  }
  std::string State(const std::string& id) {
    return databank::Query(p.db(), kRecords, TransferKey(id, " state"));
  }
  TempPrefix p;
};

TEST_F(TransferListTest, ListsTheTransfersOfFilesNewestFirst) {
  std::vector<Transfer> expected = {
      {"5", "orv://PC2/C:\\Music\\d.mp3", "C:\\Downloads\\d.mp3", "requested", -1, 0, false, "0f3a",
       "waiting for PC2 since 21:04:10"},
      {"4", "orv://PC3/C:\\c.bin", "C:\\Shared\\c.bin", "cancelled", 2048, 1024, false, "", ""},
      {"2", "orv://PC2/C:\\In\\b.txt", "C:\\b.txt", "requested", 10, 4, true, "", ""},
      // What it waited for is told only while it runs.
      {"1", "orv://PC2/C:\\Music\\a.mp3", "C:\\Downloads\\a.mp3",
       "failed: refused by PC2: no such file", -1, 0, false, "", ""},
  };
  EXPECT_EQ(transfers::ListTransfers(p.computer()), expected);
  EXPECT_EQ(transfers::ShownState(expected[0]), "requested, waiting for PC2 since 21:04:10");
  EXPECT_EQ(transfers::ShownState(expected[1]), "cancelled");
  EXPECT_EQ(transfers::FindTransfer(p.computer(), "4"), expected[1]);
  for (const char* none : {"3", "6", "0", "", "x1", "-1", "99999999999"})
    EXPECT_FALSE(transfers::FindTransfer(p.computer(), none).has_value()) << none;
}

TEST_F(TransferListTest, AListOfNoRecordsIsEmpty) {
  p.os().Remove(kRecords);
  EXPECT_TRUE(transfers::ListTransfers(p.computer()).empty());
  p.Write(kRecords, "junk\r\n=\r\nTransfer1 state=done\r\n");
  EXPECT_TRUE(transfers::ListTransfers(p.computer()).empty());
}

TEST_F(TransferListTest, OnlyARunningTransferTakesACancel) {
  struct Case {
    const char* id;
    bool taken;
    const char* state_after;
  } cases[] = {
      {"5", true, "cancel requested"},
      {"2", true, "cancel requested"},
      {"5", false, "cancel requested"},
      {"1", false, "failed: refused by PC2: no such file"},
      {"4", false, "cancelled"},
      {"3", false, "failed: refused"},
      {"9", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transfers::RequestCancel(p.computer(), c.id), c.taken) << c.id;
    EXPECT_EQ(State(c.id), c.state_after) << c.id;
  }
  databank::Set(p.db(), kRecords, "Transfer5 state", "done");
  EXPECT_FALSE(transfers::RequestCancel(p.computer(), "5"));
  EXPECT_EQ(State("5"), "done");
}

// Through the ZELK folder, as the download dialog asks, naming the transfer whose bytes the new one
// may go on from; the engine records the new request.
TEST_F(TransferListTest, AFailedOrCancelledTransferIsAskedForAgain) {
  EXPECT_TRUE(transfers::RequestRetry(p.computer(), "1"));
  EXPECT_EQ(p.Read("C:\\ZELK\\1"),
            std::string(kSeparator) +
                "fteAction Copy\r\nFromName PC2\r\nFromPath "
                "C:\\Music\\a.mp3\r\nToPath C:\\Downloads\\a.mp3\r\nResumes 1\r\n\r\n");
  databank::Set(p.db(), kRecords, "Transfer2 state", "cancelled");
  EXPECT_TRUE(transfers::RequestRetry(p.computer(), "2"));
  EXPECT_EQ(
      p.Read("C:\\ZELK\\2"),
      std::string(kSeparator) +
          "ToName PC2\r\nfteAction Copy\r\nFromPath C:\\b.txt\r\nToPath C:\\In\\b.txt\r\n\r\n");
  // Running, a deletion, sent here by PC3, no such number.
  for (const char* id : {"5", "3", "4", "9", "x"})
    EXPECT_FALSE(transfers::RequestRetry(p.computer(), id)) << id;
  EXPECT_FALSE(p.Exists("C:\\ZELK\\3"));
  // The record stays as it was; the new request gets a record of its own.
  EXPECT_EQ(State("1"), "failed: refused by PC2: no such file");
}

TEST_F(TransferListTest, NothingIsAskedForAgainWithoutAZelkFolder) {
  p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\nORVC Transfers=C:\\Transfers.dat\r\n");
  EXPECT_FALSE(transfers::RequestRetry(p.computer(), "1"));
}

// A download from this very computer is copied at once, as the download dialog does it.
TEST_F(TransferListTest, ARetryOfADownloadFromThisComputerCopiesAtOnce) {
  p.Write("C:\\Music\\e.mp3", "tune");
  p.os().CreateFolders("C:\\Downloads");
  p.Write(kRecords, TransferRecordText(1, {{"", "orv://pc1/C:\\Music\\e.mp3"},
                                           {" to", "C:\\Downloads\\e.mp3"},
                                           {" state", "failed: disk full"}}));
  EXPECT_TRUE(transfers::RequestRetry(p.computer(), "1"));
  EXPECT_EQ(p.Read("C:\\Downloads\\e.mp3"), "tune");
  EXPECT_FALSE(p.Exists("C:\\ZELK\\1"));
}

}  // namespace
