// What each download ends with, from a node that serves as the test tells it. Several `orv get` at
// once each report their own transfer's outcome. A serving node that stalls, each way it can (it
// stops short of the size it announced, falls silent with part of the file sent or before the
// first byte, is frozen, or is killed and not started again), ends the download with its reason
// within the stall limit and a little more; a part file stays only when a retry may go on from it,
// and a retry once the node serves again brings the file whole, byte for byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include "support/host_files.h"
#include "support/hostile_peer.h"
#include "support/transfer_records.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadHostFile;

constexpr int kStallLimitSeconds = 8;
constexpr int kFileBytes = 700000;
constexpr int kSentBeforeTheStall = 300000;
constexpr const char* kTransfers = "C:\\ORV\\Engine\\Transfers.dat";

class DownloadOutcomeTest : public testing_support::HostilePeerFixture {
 protected:
  void SetUp() override {
    HostilePeerFixture::SetUp();
    Set("PC1", "C:\\Pathbook", "ORVC Stall limit", std::to_string(kStallLimitSeconds));
    for (int i = 0; i < kFileBytes; ++i) bytes += static_cast<char>(i * 7 % 251);
  }
  std::string Record(int transfer, const std::string& field) {
    return Get("PC1", kTransfers, testing_support::TransferKey(transfer, field));
  }
  std::vector<std::string> PartFiles() {
    std::vector<std::string> parts;
    for (const auto& entry : std::filesystem::directory_iterator(Drive("PC1") + "/Downloads"))
      if (entry.path().extension() == ".part") parts.push_back(entry.path().filename());
    return parts;
  }

  std::string bytes;
};

enum class Stall { kShort, kSilentHalfWay, kSilentFromTheStart, kFrozen, kKilled };

struct StallCase {
  Stall stall;
  const char* reason;  // what `orv get` says at the end, after "failed: "
  bool part_kept;
};

TEST_F(DownloadOutcomeTest, EachStallEndsWithItsReasonAndARetryBringsTheFileWhole) {
  const StallCase cases[] = {
      {Stall::kShort, "EVIL sent 300,000 of 700,000 bytes", false},
      {Stall::kSilentHalfWay, "EVIL sent nothing for 8 s", true},
      {Stall::kSilentFromTheStart, "EVIL sent nothing for 8 s", false},
      {Stall::kFrozen, "EVIL is gone (last seen at ", true},
      {Stall::kKilled, "EVIL is gone (last seen at ", true},
  };
  std::string served = root + "/served";
  int transfer = 0;
  for (const StallCase& c : cases) {
    std::string name = "stall" + std::to_string(transfer + 1) + ".bin";
    SCOPED_TRACE(name);
    if (c.stall == Stall::kShort) {
      testing_support::WriteHostFile(served, bytes);
      Answer({"bytes=" + served, "stop=" + std::to_string(kSentBeforeTheStall)});
    } else if (c.stall == Stall::kSilentFromTheStart) {
      Answer({"silent=1"});
    } else {
      // The first bytes, and then nothing though the whole size was announced.
      testing_support::WriteHostFile(served, bytes.substr(0, kSentBeforeTheStall));
      Answer({"bytes=" + served, "size=" + std::to_string(kFileBytes)});
    }
    ++transfer;
    std::future<ProcessResult> get = std::async(std::launch::async, [&] {
      return Orv("PC1", {"get", "orv://EVIL/C:\\Files\\" + name, "C:\\Downloads\\"});
    });
    if (c.stall == Stall::kFrozen || c.stall == Stall::kKilled) {
      ASSERT_TRUE(WaitFor(
          [&] { return Record(transfer, " bytes") == std::to_string(kSentBeforeTheStall); }));
      SignalHostileNode(c.stall == Stall::kFrozen ? SIGSTOP : SIGKILL);
    }
    // Every wait has an end: the stall limit, and time for the engine to see it.
    ASSERT_EQ(get.wait_for(std::chrono::seconds(kStallLimitSeconds + 10)),
              std::future_status::ready);
    ProcessResult got = get.get();
    EXPECT_EQ(got.status, 1);
    std::string said = "orv: Download of " + name + " failed: " + c.reason;
    EXPECT_EQ(got.err.substr(0, said.size()), said) << got.err;
    EXPECT_TRUE(Record(transfer, " state").starts_with(std::string("failed: ") + c.reason));
    EXPECT_EQ(PartFiles().size(), c.part_kept ? 1u : 0u);
    EXPECT_FALSE(std::filesystem::exists(Drive("PC1") + "/Downloads/" + name));

    // The node serves again; a retry goes on from what was kept.
    if (c.stall == Stall::kFrozen) SignalHostileNode(SIGCONT);
    if (c.stall == Stall::kKilled) StartHostileNode();
    testing_support::WriteHostFile(served, bytes);
    Answer({"bytes=" + served});
    std::string log_before = Fetches();
    ProcessResult retry = Orv("PC1", {"transfers", "retry", std::to_string(transfer)});
    ASSERT_EQ(retry.status, 0) << retry.err;
    ++transfer;
    ASSERT_TRUE(WaitFor([&] { return Record(transfer, " state") == "done"; }, 1000))
        << Record(transfer, " state");
    EXPECT_TRUE(ReadHostFile(Drive("PC1") + "/Downloads/" + name) == bytes);
    EXPECT_TRUE(PartFiles().empty());
    std::string offset = c.part_kept ? std::to_string(kSentBeforeTheStall) : "0";
    EXPECT_NE(Fetches().find("fetch C:\\Files\\" + name + " " + offset + "\n", log_before.size()),
              std::string::npos)
        << Fetches().substr(log_before.size());
  }
}

// While it waits, the transfer's state says for what and since when, in `orv transfers`; asking
// again backs off, so that a silent node hears a few fetches within the limit, not one every 3 s.
TEST_F(DownloadOutcomeTest, AWaitingDownloadSaysWhatItWaitsForAndAsksLessAndLessOften) {
  Answer({"silent=1"});
  std::future<ProcessResult> get = std::async(std::launch::async, [&] {
    return Orv("PC1", {"get", "orv://EVIL/C:\\Files\\quiet.bin", "C:\\Downloads\\"});
  });
  ASSERT_TRUE(WaitFor(
      [&] {
        return Orv("PC1", {"transfers"}).out.find("\trequested, waiting for EVIL since ") !=
               std::string::npos;
      },
      1000));
  ASSERT_EQ(get.wait_for(std::chrono::seconds(kStallLimitSeconds + 10)), std::future_status::ready);
  EXPECT_EQ(get.get().status, 1);
  // The first fetch and the one after 3 s of silence; the next would come 6 s later, past the
  // limit (every 3 s, there would have been one more).
  std::string fetches = Fetches();
  EXPECT_EQ(std::count(fetches.begin(), fetches.end(), '\n'), 2) << fetches;
}

// Gets of one file at once into targets of their own, one of which cannot take the file (a folder
// took its name while it travelled): each says its own transfer's outcome, and "Downloaded" only
// with its own file in place.
TEST_F(DownloadOutcomeTest, GetsOfOneFileAtOnceEachReportTheirOwnOutcome) {
  constexpr int kGets = 5;
  Answer({"silent=1"});  // until every get has asked
  std::vector<std::future<ProcessResult>> gets;
  for (int i = 0; i < kGets; ++i) {
    gets.push_back(std::async(std::launch::async, [this, i] {
      return Orv("PC1",
                 {"get", "orv://EVIL/C:\\Files\\same.bin", "C:\\To" + std::to_string(i) + "\\"});
    }));
  }
  ASSERT_TRUE(WaitFor([&] { return !Record(kGets, " state").empty(); }, 1000));
  std::filesystem::create_directories(Drive("PC1") + "/To0/same.bin");
  testing_support::WriteHostFile(root + "/served", bytes);
  Answer({"bytes=" + root + "/served"});
  for (int i = 0; i < kGets; ++i) {
    ProcessResult got = gets[i].get();
    std::string target = "C:\\To" + std::to_string(i) + "\\same.bin";
    if (i == 0) {
      EXPECT_EQ(got.status, 1) << got.out;
      EXPECT_TRUE(got.err.starts_with("orv: Download of same.bin failed: ")) << got.err;
      continue;
    }
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_TRUE(got.out.ends_with("Downloaded same.bin to " + target + "\n")) << got.out;
    EXPECT_TRUE(ReadHostFile(Drive("PC1") + "/To" + std::to_string(i) + "/same.bin") == bytes);
  }
}

}  // namespace
