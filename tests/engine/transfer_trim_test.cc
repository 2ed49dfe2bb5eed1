// The transfer record stays bounded: the engine keeps every unfinished transfer and the newest
// finished ones, moves the older ones into a log beside the record, and never draws a number
// twice.
#include "engine/transfer_trim.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "base/leading_number.h"
#include "databank/entries.h"
#include "engine/transfer_service.h"
#include "engine/transport/spool.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"
#include "support/transfer_records.h"
#include "transfers/transfer_list.h"

namespace {

using testing_support::TempPrefix;

constexpr const char* kRecord = "C:\\ORV\\Engine\\Transfers.dat";
constexpr const char* kLog = "C:\\ORV\\Engine\\Transfers.log";
constexpr const char* kHeader = "--- Entry by CFP Default on 12-13-2026 10:00:00\r\n";

class TransferTrimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Write("C:\\Pathbook",
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nZELK_COMM=C:\\ZELK\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
    p.os().CreateFolders("C:\\ORV\\Engine");
    p.os().CreateFolders("C:\\ZELK");
    p.os().CreateFolders("C:\\Downloads");
    p.Write("C:\\Music\\a.mp3", "0123456789");
    spool.Join();
  }
  void TearDown() override { testing_support::RemovePrefixFolder(spool_host); }

  // Copies of a file of this node, each done at once, handled in one look at the ZELK folder.
  void CopyLocally(engine::Engine& engine, int count) {
    for (int i = 1; i <= count; ++i) {
      p.Write("C:\\ZELK\\" + std::to_string(i),
              std::string(kHeader) + "fteAction Copy\r\nFromName PC1\r\nFromPath C:\\Music\\a.mp3" +
                  "\r\nToPath C:\\Downloads\\copy" + std::to_string(i) + ".mp3\r\n");
    }
    engine::WatchZelk(engine);
  }
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream log(p.Read(kLog));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  TempPrefix p;
  std::string spool_host = testing_support::MakeTempFolder();
  engine::Spool spool{p.os(), *p.os().VirtualPathOf(spool_host), "PC1"};
};

TEST_F(TransferTrimTest, TheRecordKeepsTheUnfinishedAndTheNewestFinishedAndLogsTheRest) {
  // A record from before any trim, numbered 1 to 1200 without gaps: a download that runs at every
  // hundredth number and at 1190, a failed one at 1150, the rest done.
  std::set<int> unfinished = {1190};
  std::string record;
  for (int n = 1; n <= 1200; ++n) {
    std::string state = n == 1150 ? "failed: PC2 sent nothing for 60 s" : "done";
    if (n % 100 == 0 || n == 1190) {
      unfinished.insert(n);
      state = "requested";
    }
    std::string song = std::to_string(n) + ".mp3";
    record += testing_support::TransferRecordText(n, {{"", "orv://PC2/C:\\Music\\" + song},
                                                      {" token", "abc"},
                                                      {" to", "C:\\Downloads\\" + song},
                                                      {" state", state},
                                                      {" size", "10"},
                                                      {" bytes", "10"}});
  }
  p.Write(kRecord, record);

  engine::Engine e(p.computer(), spool);
  CopyLocally(e, 250);

  std::vector<transfers::Transfer> listed = transfers::ListTransfers(p.computer());
  std::set<int> kept;
  int finished = 0;
  for (const transfers::Transfer& transfer : listed) {
    kept.insert(std::stoi(transfer.id));
    if (!transfers::Running(transfer)) ++finished;
  }
  EXPECT_GE(finished, engine::kKeptFinishedTransfers);
  EXPECT_LE(finished, engine::kKeptFinishedTransfers + engine::kTrimSlack);
  for (int n : unfinished) EXPECT_TRUE(kept.contains(n)) << n;
  // The newest are all kept, and the copies took the numbers after the old record's.
  EXPECT_EQ(*kept.rbegin(), 1450);
  for (int n = 1150; n <= 1450; ++n) EXPECT_TRUE(kept.contains(n)) << n;
  EXPECT_EQ(transfers::LastTransferNumber(p.computer()), 1450);

  // The log holds, oldest first, every transfer that left the record, and only those.
  std::vector<std::string> log = LogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0],
            "Transfer 1 download orv://PC2/C:\\Music\\1.mp3 to C:\\Downloads\\1.mp3: done, 10 of "
            "10 bytes\r");
  int expected = 0;
  for (const std::string& line : log) {
    int n = text::LeadingNumber(std::string_view(line).substr(9));
    while (kept.contains(++expected)) {
    }
    ASSERT_EQ(n, expected) << line;
  }
  while (kept.contains(++expected)) {
  }
  EXPECT_EQ(expected, 1451);

  std::vector<std::string> running;
  for (int n : unfinished) running.push_back(std::to_string(n));
  EXPECT_EQ(engine::UnfinishedTransfers(e), running);

  // A kept transfer takes a cancel and a retry; one that moved out is found no more.
  EXPECT_TRUE(transfers::RequestCancel(p.computer(), "1190"));
  EXPECT_EQ(transfers::FindTransfer(p.computer(), "1190")->state, "cancel requested");
  EXPECT_TRUE(transfers::RequestRetry(p.computer(), "1150"));
  EXPECT_FALSE(transfers::FindTransfer(p.computer(), "1").has_value());
  EXPECT_FALSE(transfers::RequestRetry(p.computer(), "1"));

  // A new engine goes on from the last number, gaps and all: the retry takes the next one.
  engine::Engine restarted(p.computer(), spool);
  engine::TrimTransfersWhenDue(restarted);
  engine::WatchZelk(restarted);
  std::optional<transfers::Transfer> retried = transfers::FindTransfer(p.computer(), "1451");
  ASSERT_TRUE(retried.has_value());
  EXPECT_EQ(retried->url, "orv://PC2/C:\\Music\\1150.mp3");
  EXPECT_EQ(transfers::LastTransferNumber(p.computer()), 1451);
}

// The log is written before anything leaves the record: a log that cannot be written (a full
// disk) leaves the record whole, the transfer goes on, and the next one trims.
TEST_F(TransferTrimTest, ALogThatCannotBeWrittenLeavesTheRecordWhole) {
  std::string record;
  for (int n = 1; n <= 700; ++n) {
    std::string song = std::to_string(n) + ".mp3";
    record += testing_support::TransferRecordText(n, {{"", "orv://PC2/C:\\Music\\" + song},
                                                      {" to", "C:\\Downloads\\" + song},
                                                      {" state", "done"}});
  }
  p.Write(kRecord, record);
  engine::Engine e(p.computer(), spool);
  p.os().fail = [](std::string_view op, std::string_view path) {
    return op == "open-append" && path == kLog;
  };
  CopyLocally(e, 1);
  EXPECT_EQ(transfers::ListTransfers(p.computer()).size(), 701u);
  EXPECT_EQ(transfers::FindTransfer(p.computer(), "701")->state, "done");
  EXPECT_FALSE(p.Exists(kLog));

  p.os().fail = nullptr;
  CopyLocally(e, 1);
  EXPECT_EQ(transfers::ListTransfers(p.computer()).size(),
            static_cast<size_t>(engine::kKeptFinishedTransfers) + 1);
  EXPECT_EQ(LogLines().size(), 701u - engine::kKeptFinishedTransfers);
  EXPECT_EQ(transfers::LastTransferNumber(p.computer()), 702);
}

TEST(TransferLogPathTest, LiesBesideTheRecord) {
  EXPECT_EQ(engine::TransferLogPath("C:\\ORV\\Engine\\Transfers.dat"),
            "C:\\ORV\\Engine\\Transfers.log");
  EXPECT_EQ(engine::TransferLogPath("C:\\ORV\\Engine\\Transfers.DAT"),
            "C:\\ORV\\Engine\\Transfers.log");
  EXPECT_EQ(engine::TransferLogPath("C:\\Records.d\\Transfers"), "C:\\Records.d\\Transfers.log");
}

}  // namespace
