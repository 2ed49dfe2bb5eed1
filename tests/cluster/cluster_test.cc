// A cluster of three computers on this host that meet in a spool folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/cluster_fixture.h"
#include "support/host_files.h"
#include "support/process.h"
#include "support/transfer_records.h"

namespace {

using testing_support::kAllSources;
using testing_support::kEveryNodeAnswered;
using testing_support::ReadHostFile;
using testing_support::RunProcess;
using testing_support::TransferKey;
using testing_support::WriteHostFile;

class ClusterTest : public testing_support::ClusterFixture {
 protected:
  void SetUp() override {
    root = testing_support::MakeTempFolder();
    StartCluster();
  }
  std::vector<std::string> TransportArguments(const std::string&) override {
    return {"--cluster", root + "/spool"};
  }
};

TEST_F(ClusterTest, SearchesOfEachKindAreAnsweredByEveryNode) {
  ExpectEachKindOfSearchAnsweredByEveryNode("3500");
}

TEST_F(ClusterTest, ARemoteHitIsDownloadedWhole) {
  // Only PC2's song holds "PC2", so its item is the first row whatever the order of arrival.
  std::vector<std::string> out =
      Window({"select Audio", "type PC2", "find", "run 2500", "rows", "click-row 0",
              "download C:\\Downloads", "run 1500", "quit"});
  ASSERT_TRUE(out[4].starts_with("PC2:\tPC2 song.mp3")) << out[4];
  std::string arrived = Drive("PC1") + "/Downloads/PC2 song.mp3";
  EXPECT_TRUE(WaitFor([&] { return ReadHostFile(arrived) == std::string(1000, '2') + "tune"; }));
  EXPECT_EQ(Get("PC1", "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state"), "done");
}

TEST_F(ClusterTest, AFileSharedWithOrvShareIsFoundAndItsDownloadFollowedInKestrix) {
  std::string report(3 << 20, 'r');  // more than one chunk
  WriteHostFile(Drive("PC2") + "/Shared/Reports/q3 report.txt", report);
  testing_support::ProcessResult shared =
      Orv("PC2", {"share", "add", "C:\\Shared", "--description", "Quarterly report"});
  ASSERT_EQ(shared.status, 0) << shared.err;
  // PC1's user has Kestrix open while the download runs.
  testing_support::RecordedProcess kestrix(
      {KESTRIX_BINARY, "--headless", "--prefix", Prefix("PC1")}, {}, true);
  kestrix.Send("transfers\n");

  std::vector<std::string> out =
      Window({"type q3 report", "find", "run 2500", "rows", "click-row 0", "download C:\\Downloads",
              "run 1500", "quit"});
  ASSERT_TRUE(out[3].starts_with("PC2:\tq3 report.txt")) << out[3];
  std::string arrived = Drive("PC1") + "/Downloads/q3 report.txt";
  ASSERT_TRUE(WaitFor([&] { return ReadHostFile(arrived) == report; }));
  // The file is put in place just before its record says so.
  ASSERT_TRUE(WaitFor(
      [&] { return Get("PC1", "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state") == "done"; }));

  kestrix.Send("transfers\nnotices\nquit\n");
  EXPECT_EQ(kestrix.Wait(), 0);
  std::string shown = kestrix.Output();
  EXPECT_NE(shown.find("orv://PC2/C:\\Shared\\Reports\\q3 report.txt\t"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\tdone\t"), std::string::npos) << shown;
  EXPECT_NE(shown.find("q3 report.txt"), shown.rfind("q3 report.txt")) << shown;
}

TEST_F(ClusterTest, AForgedDownloadOfAFileOutsideTheCollectionIsRefused) {
  struct Case {
    const char* path;
    const char* reason;
  } cases[] = {{"C:\\ORV\\STATUS", "not in the local collection"},
               {"C:\\Music\\..\\ORV\\STATUS", "not a plain absolute path"}};
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    WriteHostFile(
        Drive("PC1") + "/ORV/ZELK/" + std::to_string(id),
        std::string("--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\n") +
            "FromName PC2\r\nFromPath " + c.path + "\r\nToPath C:\\Downloads\\stolen\r\n");
    std::string key = TransferKey(id, " state");
    EXPECT_TRUE(WaitFor(
        [&] { return Get("PC1", "C:\\ORV\\Engine\\Transfers.dat", key).starts_with("failed"); }));
    EXPECT_EQ(Get("PC1", "C:\\ORV\\Engine\\Transfers.dat", key),
              std::string("failed: refused by PC2: ") + c.reason);
  }
  EXPECT_EQ(ReadHostFile(Drive("PC1") + "/Downloads/stolen"), "");
}

// PC2 shares a folder, and what it holds then becomes what no node may take from it: a FIFO, a
// link to /dev/zero or to /etc/passwd, a socket. Each download from PC1 fails with PC2's reason,
// asked and answered once; PC2 goes on answering searches, and stops at once when told.
TEST_F(ClusterTest, WhatPC2MayNotServeFailsPC1sDownloadAtOnceAndPC2GoesOnServing) {
  namespace fs = std::filesystem;
  std::string shared = Drive("PC2") + "/Shared";
  const char* const names[] = {"fifo.bin", "zero.bin", "passwd.txt", "sock.bin"};
  WriteHostFile(shared + "/good things.txt", "good");
  for (const char* name : names) WriteHostFile(shared + "/" + name, "was a file");
  fs::create_directory_symlink("/", shared + "/root");
  testing_support::ProcessResult added = Orv("PC2", {"share", "add", "C:\\Shared"});
  EXPECT_EQ(added.out, "added 5, already shared 0, skipped 1, refused 0\n");
  EXPECT_EQ(added.err,
            "orv: C:\\Shared\\root: a link out of the folder being shared (to /), skipped\n");
  EXPECT_EQ(added.status, 1);

  for (const char* name : names) fs::remove(shared + "/" + name);
  testing_support::MakeFifo(shared + "/fifo.bin");
  fs::create_symlink("/dev/zero", shared + "/zero.bin");
  fs::create_symlink("/etc/passwd", shared + "/passwd.txt");
  testing_support::MakeSocket(shared + "/sock.bin");
  const char* const reasons[] = {"not a regular file", "no longer shared", "no longer shared",
                                 "not a regular file"};
  for (int i = 0; i < 4; ++i) {
    WriteHostFile(Drive("PC1") + "/ORV/ZELK/" + std::to_string(i + 1),
                  std::string("--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction "
                              "Copy\r\nFromName PC2\r\nFromPath C:\\Shared\\") +
                      names[i] + "\r\nToPath C:\\Downloads\\" + names[i] + "\r\n");
  }
  for (int i = 0; i < 4; ++i) {
    std::string key = TransferKey(i + 1, " state");
    EXPECT_TRUE(WaitFor([&] {
      return Get("PC1", "C:\\ORV\\Engine\\Transfers.dat", key).starts_with("failed");
    })) << names[i];
    EXPECT_EQ(Get("PC1", "C:\\ORV\\Engine\\Transfers.dat", key),
              std::string("failed: refused by PC2: ") + reasons[i]);
    EXPECT_FALSE(fs::exists(Drive("PC1") + "/Downloads/" + names[i])) << names[i];
  }
  // Longer than a download waits before it asks again.
  std::vector<std::string> out = Window({"type good things", "find", "run 3500", "rows", "quit"});
  EXPECT_TRUE(out[3].starts_with("PC2:\tgood things.txt")) << out[3];
  std::string log = ReadHostFile(Drive("PC2") + "/ORV/Engine/Engine_use.log");
  for (const char* name : names) {
    std::string refused = std::string("Refused [C:\\Shared\\") + name + "]";
    EXPECT_NE(log.find(refused), std::string::npos) << name;
    EXPECT_EQ(log.find(refused), log.rfind(refused)) << name;
  }
  EXPECT_FALSE(fs::exists(root + "/spool/PC2/dead") && !fs::is_empty(root + "/spool/PC2/dead"));
  EXPECT_TRUE(engines["PC2"]->StopsWithin(std::chrono::seconds(2)));
}

TEST_F(ClusterTest, ADownloadWhoseServerIsKilledHalfWayResumesAndArrivesWhole) {
  ExpectADownloadToResumeAfterItsServerWasKilled();
}

TEST_F(ClusterTest, ADownloadCancelledHalfWayEndsWithNothingLeft) {
  ExpectACancelledDownloadToLeaveNothing();
}

// PC2 offers the file only after the first request was refused; asked for again, it arrives.
TEST_F(ClusterTest, AFailedDownloadAskedForAgainArrives) {
  WriteHostFile(Drive("PC2") + "/Music/late.mp3", "late tune");
  WriteHostFile(
      Drive("PC1") + "/ORV/ZELK/1",
      "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\n"
      "FromName PC2\r\nFromPath C:\\Music\\late.mp3\r\nToPath C:\\Downloads\\late.mp3\r\n");
  std::string transfers = "C:\\ORV\\Engine\\Transfers.dat";
  ASSERT_TRUE(
      WaitFor([&] { return Get("PC1", transfers, "Transfer1 state").starts_with("failed"); }));
  Set("PC2", "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName2", "orv://PC2/C:\\Music\\late.mp3");
  testing_support::ProcessResult retry = Orv("PC1", {"transfers", "retry", "1"});
  ASSERT_EQ(retry.status, 0) << retry.err;
  EXPECT_TRUE(WaitFor([&] { return Get("PC1", transfers, "Transfer2 state") == "done"; }));
  EXPECT_EQ(ReadHostFile(Drive("PC1") + "/Downloads/late.mp3"), "late tune");
  EXPECT_EQ(Orv("PC1", {"transfers"}).out,
            "2\tdone\t9/9 (100%)\torv://PC2/C:\\Music\\late.mp3\tto C:\\Downloads\\late.mp3\n"
            "1\tfailed: refused by PC2: not in the local collection\t0/?\torv://PC2/"
            "C:\\Music\\late.mp3\tto C:\\Downloads\\late.mp3\n");
}

// A search always ends: without hits as "no hits", and with a node that never answers (its engine
// died, and the others still count it as living for a while) once the search budget has passed.
TEST_F(ClusterTest, ASearchEndsWithNoHitsOrWithTheNodesThatDidNotAnswer) {
  auto feedback = [](const std::string& status) { return status.substr(status.find('\n') + 1); };
  std::vector<std::string> out =
      Window({"type nothing is called this", "find", "run 4500", "status", "quit"});
  EXPECT_EQ(feedback(out[3]), "No hits for \"nothing is called this\" on 3 nodes\n") << out[3];

  // Long enough for the living nodes on a busy machine.
  Set("PC1", "C:\\ORV\\Nimbo\\Nimbo.cfg", "Search budget", "3000");
  // The window has loaded, with PC3 among its nodes, before PC3's engine dies: however soon the
  // others notice its silence, the search asks it.
  testing_support::RecordedProcess window(WindowOfPC1(), {}, true);
  window.Send("select Audio\n");
  ASSERT_TRUE(WaitFor([&] { return window.Output().find(".\n") != std::string::npos; }, 3000));
  kill(engines["PC3"]->pid(), SIGKILL);
  engines["PC3"]->Stop();
  window.Send("find\nrun 4000\nstatus\nquit\n");
  EXPECT_EQ(window.Wait(), 0);
  out = CommandOutputs(window.Output());
  EXPECT_NE(out[3].find("\t2 node(s) responded.\n"), std::string::npos) << out[3];
  EXPECT_EQ(feedback(out[3]),
            "2 hits from 2 nodes. Asked 3 nodes: PC1, PC2 answered; PC3 did not answer\n");
}

TEST_F(ClusterTest, ANodeWithManyMatchingFilesAnswersWithTheRowsOfTheTable) {
  ExpectANodeWithManyMatchingFilesToAnswerWithTheRowsOfTheTable();
}

TEST_F(ClusterTest, ATerminalSearchFindsWhatOrvGetFetches) {
  ExpectATerminalSearchToFindWhatOrvGetFetches();
}

// The nodes of the hits that a terminal's search printed, in order of name.
std::vector<std::string> NodesOfHits(const std::string& out) {
  std::vector<std::string> nodes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    nodes.push_back(line.substr(0, line.find('\t')));
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

// PC1's responder runs while PC1 and PC2 search from terminals at once: each search takes every
// item off its own inbox, PC1's responder leaving it alone meanwhile, and answers the other's
// detail requests. Once PC1's search has ended, its responder answers again. A window open on
// PC1 keeps a terminal's search away.
TEST_F(ClusterTest, ATerminalSearchTakesTheInboxOverFromTheResponderAndGivesItBack) {
  processes.emplace_back(
      OnNode("PC1", {NIMBO_BINARY, "--headless", "--serve", "--prefix", Prefix("PC1")}));
  ASSERT_TRUE(WaitFor([&] { return Get("PC1", "C:\\ORV\\STATUS", "Nimbo running") == "Yes"; }));
  ASSERT_TRUE(WaitFor([&] { return SeesEveryNode("PC2"); }, 1500));
  testing_support::ProcessResult from_pc2;
  std::thread pc2([&] { from_pc2 = Orv("PC2", {"search", "--budget", "8000", "Audio of"}); });
  testing_support::ProcessResult from_pc1 = Orv("PC1", {"search", "--budget", "8000", "Audio of"});
  pc2.join();
  const std::vector<std::string> every_node = {"PC1", "PC2", "PC3"};
  for (const testing_support::ProcessResult* r : {&from_pc1, &from_pc2}) {
    EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(NodesOfHits(r->out), every_node) << r->out;
  }
  testing_support::ProcessResult after =
      Orv("PC2", {"search", "--budget", "8000", "--category", "Audio", "PC1"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(NodesOfHits(after.out), std::vector<std::string>{"PC1"}) << after.out;

  testing_support::RecordedProcess window({NIMBO_BINARY, "--headless", "--prefix", Prefix("PC1")},
                                          {}, true);
  window.Send("text\n");
  ASSERT_TRUE(WaitFor([&] { return window.Output().find(".\n") != std::string::npos; }));
  testing_support::ProcessResult refused = Orv("PC1", {"search", "Audio of"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "orv: the Nimbo window is open on this computer: search there, or close it\n");
  window.Send("quit\n");
  EXPECT_EQ(window.Wait(), 0);
}

TEST_F(ClusterTest, AnEngineKilledInTheMiddleOfASearchStillDeliversEveryItemOnce) {
  ExpectEveryItemOnceWhileAnEngineIsKilledAndRestarted();
}

// Any node can address a text to an application that PC2 does not have; it must not cost PC2
// the messages that follow it.
TEST_F(ClusterTest, TextsArriveOnceAndInOrderHoweverOftenTheReceivingEngineIsKilled) {
  ExpectEveryTextOnceWhileTheReceiverIsKilled(3000, 40);
}

TEST_F(ClusterTest, SearchesAreAnsweredWhileAnotherNodeFloodsTheSearcher) {
  ExpectSearchesAnsweredDuringAFlood(5000, 5);
}

TEST_F(ClusterTest, ATextForAnApplicationWithoutAnInboxHoldsUpNothing) {
  ASSERT_EQ(Orv("PC1", {"send", "PC1", "PC2", "Ghost: hi"}).status, 0);
  ASSERT_EQ(Orv("PC2", {"send", "PC2", "0.0.0.0", "Ghost: here"}).status, 0);
  std::vector<std::string> out =
      Window({"select Audio", "find", "run 3500", "status", "rows", "quit"});
  EXPECT_EQ(out[3], kEveryNodeAnswered);
  EXPECT_EQ(Sources(out[4]), kAllSources) << out[4];
  std::string dead = root + "/spool/PC2/dead";
  ASSERT_TRUE(WaitFor([&] { return !std::filesystem::is_empty(dead); }));
  EXPECT_NE(ReadHostFile(std::filesystem::directory_iterator(dead)->path()).find("Ghost: hi"),
            std::string::npos);
  EXPECT_NE(ReadHostFile(Drive("PC2") + "/ORV/Engine/Dead letters.POF").find("DO Ghost: here"),
            std::string::npos);
}

// Two engines under one name would split that node's messages between them.
TEST_F(ClusterTest, ANodeNameWhoseEngineLivesIsNotTakenAgain) {
  testing_support::ProcessResult init =
      Orv("PC4", {"init", "--node", "PC2", "--cluster", root + "/spool"});
  EXPECT_NE(init.status, 0);
  EXPECT_NE(init.err.find("the node name PC2 is taken"), std::string::npos) << init.err;
  EXPECT_FALSE(std::filesystem::exists(Prefix("PC4") + "/drive_c/ORV/STATUS"));
  // Should the engine not refuse, it would run on: the time-out ends it.
  testing_support::ProcessResult second =
      RunProcess({"/usr/bin/timeout", "20", ORV_BINARY, "--prefix", Prefix("PC2"), "engine"});
  EXPECT_NE(second.status, 0);
  EXPECT_NE(second.err.find("an engine already runs on this computer"), std::string::npos)
      << second.err;
  // The computer that owns the name may run its set-up again.
  EXPECT_EQ(Orv("PC2", {"init", "--node", "PC2", "--cluster", root + "/spool"}).status, 0);
}

// PC1's programs run under a file-size limit of 1 MiB, as `ulimit -f` or prlimit sets it.
class FileSizeLimitedClusterTest : public ClusterTest {
 protected:
  std::vector<std::string> Launcher(const std::string& node) override {
    if (node != "PC1") return {};
    return {"/usr/bin/prlimit", "--fsize=1048576"};
  }
};

// A download that outgrows the limit fails with the reason, leaves no part file, and the engine
// that took it goes on.
TEST_F(FileSizeLimitedClusterTest, ADownloadPastTheLimitFailsAndTheEngineLives) {
  if (!std::filesystem::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit on this host";
  WriteHostFile(Drive("PC2") + "/Music/big.bin", std::string(3 << 20, 'b'));
  Set("PC2", "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName2", "orv://PC2/C:\\Music\\big.bin");
  WriteHostFile(Drive("PC1") + "/ORV/ZELK/1",
                "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\n"
                "FromName PC2\r\nFromPath C:\\Music\\big.bin\r\nToPath C:\\Downloads\\big.bin\r\n");
  std::string transfers = "C:\\ORV\\Engine\\Transfers.dat";
  ASSERT_TRUE(
      WaitFor([&] { return Get("PC1", transfers, "Transfer1 state").starts_with("failed"); }));
  EXPECT_EQ(Get("PC1", transfers, "Transfer1 state"),
            "failed: cannot write to C:\\Downloads\\big.bin.1.part: File too large");
  EXPECT_FALSE(std::filesystem::exists(Drive("PC1") + "/Downloads/big.bin.1.part"));
  EXPECT_EQ(waitpid(engines["PC1"]->pid(), nullptr, WNOHANG), 0);
  std::vector<std::string> out = Window({"select Audio", "find", "run 3500", "status", "quit"});
  EXPECT_EQ(out[3], kEveryNodeAnswered);
}

}  // namespace

namespace {

// A STATUS databank grown too big at start-up: the window starts the repair program of its
// computer through its launcher and waits for it, and then goes on loading.
TEST(RepairAtStartupTest, TheWindowHasTheRepairProgramShrinkTheRegistry) {
  std::string root = testing_support::MakeTempFolder();
  std::string prefix = root + "/PC1";
  ASSERT_EQ(RunProcess({ORV_BINARY, "--prefix", prefix, "init", "--node", "PC1", "--cluster",
                        root + "/spool"})
                .status,
            0);
  std::string status_file = prefix + "/drive_c/ORV/STATUS";
  std::string bloated = ReadHostFile(status_file);
  for (int i = 0; bloated.size() < 40000; ++i)
    bloated += "Stale" + std::to_string(i % 10) + "=x          \r\n";
  WriteHostFile(status_file, bloated);
  testing_support::ProcessResult r =
      RunProcess({NIMBO_BINARY, "--headless", "--prefix", prefix}, "status\nquit\n");
  EXPECT_EQ(r.out, "Ready\t\n.\n.\n");
  EXPECT_NE(r.err.find("[ORV STATUS subsystem] The STATUS databank size"), std::string::npos)
      << r.err;
  std::string log = ReadHostFile(prefix + "/drive_c/ORV/Nimbo/STATUS.log");
  EXPECT_NE(log.find("| Ruzidi program finnished."), std::string::npos) << log;
  EXPECT_LT(ReadHostFile(status_file).size(), 2000u);
  testing_support::StopProgramsServing(root);
  testing_support::RemovePrefixFolder(root);
}

}  // namespace
