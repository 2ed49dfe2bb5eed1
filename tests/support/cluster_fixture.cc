#include "support/cluster_fixture.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "engine/file_chunks.h"
#include "support/host_files.h"

namespace testing_support {

// Every prefix is complete before the first engine starts. PC1 gets no responder here, as its
// Nimbo is the window that the checks open. A failed ASSERT leaves only this function, so a caller
// that must not go on has to look for the failure itself.
void ClusterFixture::StartCluster() {
  for (const char* node : kClusterNodes) {
    std::vector<std::string> init = {"init", "--node", node};
    for (const std::string& argument : TransportArguments(node)) init.push_back(argument);
    ProcessResult made = Orv(node, init);
    ASSERT_EQ(made.status, 0) << made.err;
    std::string song = "C:\\Music\\" + std::string(node) + " song.mp3";
    // The third character of the node's name fills the song, so PC2's is a thousand times "2" and
    // then "tune". That makes 1004 bytes, the size the terminal search expects, and tells the
    // songs of the nodes apart.
    WriteHostFile(Drive(node) + "/Music/" + node + " song.mp3",
                  std::string(1000, node[2]) + "tune");
    Set(node, "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName1", "orv://" + std::string(node) + "/" + song);
    Set(node, "C:\\ORV\\Nimbo\\Nimbo.dat", "Describtion1", std::string("Audio of ") + node);
    WriteHostFile(Drive(node) + "/Downloads/.keep", "");
  }
  for (const char* node : kClusterNodes) StartEngine(node);
  for (const char* node : {"PC2", "PC3"}) {
    processes.emplace_back(
        OnNode(node, {NIMBO_BINARY, "--headless", "--serve", "--prefix", Prefix(node)}));
  }
  ASSERT_TRUE(WaitFor([&] { return SeesEveryNode("PC1"); }, 1500)) << EngineLogs();
}

// At most the last 2000 bytes of each log are taken, so a log of 5000 bytes is shown from byte
// 3000 and a shorter one whole.
std::string ClusterFixture::EngineLogs() {
  std::string logs;
  for (const char* node : kClusterNodes) {
    std::string log = ReadHostFile(Drive(node) + "/ORV/Engine/Engine_use.log");
    logs += std::string("the end of ") + node + "'s engine log:\n" +
            log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  }
  return logs;
}

// The node itself is not skipped, so its own entry must say "EXISTS!" as well.
bool ClusterFixture::SeesEveryNode(const std::string& node) {
  for (const char* other : kClusterNodes) {
    if (ReadHostFile(Drive(node) + "/ORV/Cluster/Nodes/" + other).find("EXISTS!") ==
        std::string::npos) {
      return false;
    }
  }
  return true;
}

// The order matters: the engines go first, because a running one could start another responder
// after the sweep or write into the folder while it is being removed.
void ClusterFixture::TearDown() {
  processes.clear();
  engines.clear();
  // A test that skipped made no cluster.
  if (root.empty()) return;
  // A responder that an engine started on an "Open: Nimbo" names the prefix it serves.
  StopProgramsServing(root);
  RemovePrefixFolder(root);
}

// Runs directly and not through Launcher, unlike the engines and windows, which OnNode wraps.
ProcessResult ClusterFixture::Orv(const std::string& node, std::vector<std::string> args) {
  args.insert(args.begin(), {ORV_BINARY, "--prefix", Prefix(node)});
  return RunProcess(args);
}

void ClusterFixture::Set(const std::string& node, const std::string& databank,
                         const std::string& key, const std::string& value) {
  // A failure ends only this helper; the caller goes on with the value unset.
  ASSERT_EQ(Orv(node, {"db", "set", databank, key, value}).status, 0);
}

// Drops the last character, the line end after the printed value, so "done\n" gives "done". The
// exit status is not looked at: a command that printed nothing gives an empty string, on which
// ArrivedBytes relies.
std::string ClusterFixture::Get(const std::string& node, const std::string& databank,
                                const std::string& key) {
  std::string out = Orv(node, {"db", "get", databank, key}).out;
  return out.empty() ? out : out.substr(0, out.size() - 1);
}

// The new process is started before the assignment destroys the object it replaces. An engine
// already held under this name must therefore have been stopped first, or two would run on one
// prefix for a moment.
void ClusterFixture::StartEngine(const std::string& node) {
  engines[node] = std::make_unique<BackgroundProcess>(
      OnNode(node, {ORV_BINARY, "--prefix", Prefix(node), "engine"}));
}

std::vector<std::string> ClusterFixture::OnNode(const std::string& node,
                                                const std::vector<std::string>& argv) {
  std::vector<std::string> command = Launcher(node);
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

// The whole script is handed over at once, one command to a line, and the call returns when the
// window has ended. The checks close their scripts with "quit" and find the output of a command at
// that command's own index.
std::vector<std::string> ClusterFixture::Window(const std::vector<std::string>& commands) {
  std::string script;
  for (const std::string& command : commands) script += command + "\n";
  return CommandOutputs(RunProcess(WindowOfPC1(), script).out);
}

std::vector<std::string> ClusterFixture::WindowOfPC1() {
  return OnNode("PC1", {NIMBO_BINARY, "--headless", "--prefix", Prefix("PC1")});
}

// A line with a lone "." closes the output of one command, so "a\n.\nb\n.\n" gives "a\n", "b\n"
// and an empty last entry for what follows the final dot. There is always at least one entry, even
// for no output at all.
std::vector<std::string> ClusterFixture::CommandOutputs(const std::string& out) {
  std::vector<std::string> outputs(1);
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line == ".") {
      outputs.emplace_back();
    } else {
      outputs.back() += line + "\n";
    }
  }
  return outputs;
}

// The source is the text before the first tab; a line without a tab counts whole. Repeated rows of
// one node fall together in the set.
std::set<std::string> ClusterFixture::Sources(const std::string& rows) {
  std::set<std::string> sources;
  std::istringstream lines(rows);
  for (std::string line; std::getline(lines, line);)
    sources.insert(line.substr(0, line.find('\t')));
  return sources;
}

void ClusterFixture::ExpectEachKindOfSearchAnsweredByEveryNode(const std::string& wait_ms) {
  struct Case {
    const char* category;
    const char* text;
  } cases[] = {{"Audio", nullptr}, {"Software", "Ruzidi"}, {"Hardware", "Processors"}};
  for (const Case& c : cases) {
    std::vector<std::string> commands = {std::string("select ") + c.category};
    if (c.text) commands.push_back(std::string("type ") + c.text);
    commands.insert(commands.end(), {"find", "run " + wait_ms, "status", "rows", "quit"});
    std::vector<std::string> out = Window(commands);
    // Counted from the end because the "type" command is optional. Audio has six commands and
    // "status" at index 3, the others have seven and "status" at 4; the rows follow right after.
    size_t status = commands.size() - 3;
    EXPECT_EQ(out[status], kEveryNodeAnswered) << c.category;
    EXPECT_EQ(Sources(out[status + 1]), kAllSources) << c.category << "\n" << out[status + 1];
  }
}

// Expects the outputs of "status", "rows", "down" and "rows", in this order. The size is a fatal
// check because the lines below index up to 3.
void ClusterFixture::ExpectEverySongOnce(const std::vector<std::string>& outputs) {
  ASSERT_EQ(outputs.size(), 4u);
  EXPECT_EQ(outputs[0], kEveryNodeAnswered);
  EXPECT_EQ(Sources(outputs[1]), kAllSources) << outputs[1];
  // One row further down, a fourth item (a repeat) would show in the last row.
  EXPECT_TRUE(outputs[3].ends_with("\t(nothing)\t\n")) << outputs[3];
}

void ClusterFixture::ExpectATerminalSearchToFindWhatOrvGetFetches() {
  // The day of a song is the day the test made it.
  auto any_day = [](const std::string& lines) {
    return std::regex_replace(lines, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"), "DAY");
  };
  const std::string url = "orv://PC2/C:\\Music\\PC2 song.mp3";
  // Only PC2's song holds "PC2". The budget is ample for a loaded machine: a search that has
  // every answer and item ends at once.
  const std::string budget = "20000";
  ProcessResult found = Orv("PC1", {"search", "--budget", budget, "--category", "Audio", "PC2"});
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(any_day(found.out), "PC2\t" + url + "\tAudio of PC2\t1004\tDAY\n") << found.err;
  EXPECT_EQ(found.err, "1 hit from 1 node. Asked 3 nodes: PC1, PC2, PC3 answered\n");
  EXPECT_NE(Get("PC1", "C:\\ORV\\Nimbo\\Nimbo.cfg", "Search budget"), budget);  // this run's only

  ProcessResult json = Orv("PC1", {"search", "--budget", budget, "--json", "Audio of"});
  ASSERT_EQ(json.status, 0) << json.err;
  // Compared as sets, so the order in which the nodes answer does not matter. The paths carry
  // doubled backslashes in the output itself, as JSON escapes them.
  std::set<std::string> objects, expected;
  std::istringstream lines(any_day(json.out));
  for (std::string line; std::getline(lines, line);) objects.insert(line);
  for (const char* node : kClusterNodes) {
    std::string n(node);
    expected.insert("{\"node\":\"" + n + "\",\"url\":\"orv://" + n + "/C:\\\\Music\\\\" + n +
                    " song.mp3\",\"description\":\"Audio of " + n +
                    "\",\"size\":1004,\"modified\":\"DAY\"}");
  }
  EXPECT_EQ(objects, expected) << json.out << json.err;

  // The target is a folder on the host, so the file keeps its name from the address, and the
  // message gives the same place as a path on drive C.
  ProcessResult got = Orv("PC1", {"get", url, Drive("PC1") + "/Fetched/"});
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(got.out.ends_with("Downloaded PC2 song.mp3 to C:\\Fetched\\PC2 song.mp3\n"))
      << got.out;
  EXPECT_EQ(ReadHostFile(Drive("PC1") + "/Fetched/PC2 song.mp3"), std::string(1000, '2') + "tune");

  // A search without hits is told by status 1 and a line on the error stream, while the output
  // stays empty for whoever reads it as rows.
  ProcessResult none = Orv("PC1", {"search", "--budget", budget, "nothing is called this"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "No hits for \"nothing is called this\" on 3 nodes\n");
}

void ClusterFixture::ExpectANodeWithManyMatchingFilesToAnswerWithTheRowsOfTheTable() {
  // Written as the collection's own writer writes it, beside PC2's song; the files need not be
  // there, the collection's sizes and dates stand for them.
  std::string collection = Drive("PC2") + "/ORV/Nimbo/Nimbo.dat";
  std::string bytes = ReadHostFile(collection);
  // Numbering starts at 2 because entry 1 is PC2's song, whose description does not contain "Many
  // of". Up to 20001 that makes 20000 matching entries, the number PC2 reports as found although
  // it sends only 101.
  for (int n = 2; n <= 20001; ++n) {
    std::string number = std::to_string(n);
    bytes += "FileName" + number + "=orv://PC2/C:\\Many\\" + number + ".mp3\r\nDescribtion" +
             number + "=Many of PC2\r\nSize" + number + "=4096\r\nModified" + number +
             "=01-Apr-2005\r\n";
  }
  WriteHostFile(collection, bytes);
  // Ample for a loaded machine: a search that has every answer and item ends at once.
  ProcessResult found = Orv("PC1", {"search", "--budget", "60000", "Many of"});
  ASSERT_EQ(found.status, 0) << found.err;
  std::istringstream lines(found.out);
  int hits = 0;
  for (std::string line; std::getline(lines, line); ++hits) {
    EXPECT_TRUE(line.starts_with("PC2\torv://PC2/C:\\Many\\")) << line;
  }
  EXPECT_EQ(hits, 101);
  EXPECT_EQ(found.err,
            "101 hits from 1 node. Asked 3 nodes: PC1, PC2, PC3 answered; PC2 found 20000 hits "
            "and sent 101\n");
}

void ClusterFixture::ExpectARemoteHitOfSeveralChunksToArriveByteForByte() {
  // Two full chunks and 1000 bytes more, so the file needs a third chunk that is only partly
  // filled.
  std::string take(static_cast<size_t>(2 * engine::kChunkBytes + 1000), '\0');
  for (size_t i = 0; i < take.size(); ++i) take[i] = static_cast<char>((i * 7919) >> 5);
  WriteHostFile(Drive("PC3") + "/Music/long take.mp3", take);
  Set("PC3", "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName2", "orv://PC3/C:\\Music\\long take.mp3");
  Set("PC3", "C:\\ORV\\Nimbo\\Nimbo.dat", "Describtion2", "Audio of PC3, a long take");
  std::vector<std::string> out =
      Window({"select Audio", "type long take", "find", "run 2500", "rows", "click-row 0",
              "download C:\\Downloads", "run 1500", "quit"});
  // Index 4 is the output of "rows". The check is fatal because row 0 is the one that was clicked
  // and downloaded, and the rest means nothing if it is another file.
  ASSERT_TRUE(out[4].starts_with("PC3:\tlong take.mp3")) << out[4];
  std::string arrived = Drive("PC1") + "/Downloads/long take.mp3";
  EXPECT_TRUE(WaitFor([&] { return ReadHostFile(arrived).size() == take.size(); }));
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both files in full on a mismatch.
  EXPECT_TRUE(ReadHostFile(arrived) == take);
  EXPECT_EQ(Get("PC1", "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state"), "done");
}

void ClusterFixture::ExpectEveryItemOnceWhileAnEngineIsKilledAndRestarted() {
  // PC2's engine is killed about 150 ms into the window's run and started again some 300 ms later,
  // well inside the 6000 ms that the search is given.
  std::thread restart([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(engines["PC2"]->pid(), SIGKILL);
    engines["PC2"]->Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    StartEngine("PC2");
  });
  std::vector<std::string> out =
      Window({"select Audio", "find", "run 6000", "status", "rows", "down", "rows", "quit"});
  // Joined before the outputs are judged, so that the engine is back and the engines map is no
  // longer in use by two threads.
  restart.join();
  // Entries 3 to 6 are the outputs of "status", "rows", "down" and "rows"; the end of the range is
  // exclusive.
  ExpectEverySongOnce({out.begin() + 3, out.begin() + 7});
}

namespace {

// 20971520 bytes, two and a half windows of 8388608, so a transfer that has only its first window
// is surely unfinished.
constexpr int64_t kBigFileBytes = 20 * 1024 * 1024;
constexpr const char* kTransfers = "C:\\ORV\\Engine\\Transfers.dat";

}  // namespace

std::string ClusterFixture::AskForABigFileOfPC2() {
  // The file has to be in place on PC2 before PC1 asks for it.
  std::string big = OfferABigFileOnPC2();
  AskPC1ForTheBigFile();
  return big;
}

std::string ClusterFixture::OfferABigFileOnPC2() {
  std::string big(static_cast<size_t>(kBigFileBytes), '\0');
  // The pattern runs through all 256 byte values, zero and line ends among them, so a transfer
  // that treats the bytes as text would change the file.
  for (int64_t i = 0; i < kBigFileBytes; ++i) big[i] = static_cast<char>((i * 7919) >> 5);
  WriteHostFile(Drive("PC2") + "/Music/big.bin", big);
  Set("PC2", "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName2", "orv://PC2/C:\\Music\\big.bin");
  return big;
}

// The request is put straight into PC1's folder as a file for the engine to pick up. Nothing here
// waits for that, so callers watch the log or the databank.
void ClusterFixture::AskPC1ForTheBigFile() {
  WriteHostFile(Drive("PC1") + "/ORV/ZELK/1",
                "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\n"
                "FromName PC2\r\nFromPath C:\\Music\\big.bin\r\nToPath C:\\Downloads\\big.bin\r\n");
}

// An empty value means that nothing is recorded yet and counts as 0, as std::stoll throws on an
// empty string. Only transfer 1 is read, so the big file must be the first transfer of PC1. The
// value comes from a databank, so PC1's engine must not be stopped during the call.
int64_t ClusterFixture::ArrivedBytes() {
  std::string held = Get("PC1", kTransfers, "Transfer1 bytes");
  return held.empty() ? int64_t{0} : std::stoll(held);
}

// PC2's engine is held still until PC1 asked, and PC1's while PC2 sends the first window of
// chunks: a fast machine cannot have moved more than that before the test holds an engine. Only
// files are read while an engine is held, never a databank whose turn it may hold.
std::string ClusterFixture::SendTheFirstWindowWhilePC1IsHeld() {
  std::string big = OfferABigFileOnPC2();
  std::string pc1_log = Drive("PC1") + "/ORV/Engine/Engine_use.log";
  std::string pc2_log = Drive("PC2") + "/ORV/Engine/Engine_use.log";
  kill(engines["PC2"]->pid(), SIGSTOP);
  AskPC1ForTheBigFile();
  // EXPECT and not ASSERT, because a fatal check may only stand in a function that returns void.
  // After a timeout the steps below still run.
  EXPECT_TRUE(WaitFor([&] {
    return ReadHostFile(pc1_log).find("Asked [PC2] for [C:\\Music\\big.bin]") != std::string::npos;
  }));
  // PC1 is stopped before PC2 goes on, so it can neither take in chunks nor ask for more. It is
  // still stopped on return, and the caller must send it SIGCONT before reading its databanks.
  kill(engines["PC1"]->pid(), SIGSTOP);
  kill(engines["PC2"]->pid(), SIGCONT);
  EXPECT_TRUE(WaitFor([&] {
    return ReadHostFile(pc2_log).find("Sent [C:\\Music\\big.bin]") != std::string::npos;
  }));
  return big;
}

// PC2 dies once it sent the first window, so that "a part" is one window of chunks.
void ClusterFixture::ExpectADownloadToResumeAfterItsServerWasKilled() {
  std::string big = SendTheFirstWindowWhilePC1IsHeld();
  kill(engines["PC2"]->pid(), SIGKILL);
  kill(engines["PC1"]->pid(), SIGCONT);
  ASSERT_TRUE(WaitFor([&] { return ArrivedBytes() > 0; }));
  int64_t before_restart = ArrivedBytes();
  EXPECT_LT(before_restart, kBigFileBytes);
  EXPECT_NE(Get("PC1", kTransfers, "Transfer1 state"), "done");

  StartEngine("PC2");
  std::vector<int64_t> seen = {before_restart};
  // A while, not a count of looks: on a loaded machine the restarted engine takes seconds to start.
  WaitFor(
      [&] {
        if (ArrivedBytes() != seen.back()) seen.push_back(ArrivedBytes());
        return Get("PC1", kTransfers, "Transfer1 state") != "requested";
      },
      1500);
  EXPECT_EQ(Get("PC1", kTransfers, "Transfer1 state"), "done");
  EXPECT_EQ(ArrivedBytes(), kBigFileBytes);
  EXPECT_TRUE(ReadHostFile(Drive("PC1") + "/Downloads/big.bin") == big);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // PC1 asked the restarted PC2 for the rest, from the end of the one window it had. (The first
  // fetch may be served again as well: a server killed before its acknowledgement left has it
  // handed out again.)
  std::string log = ReadHostFile(Drive("PC2") + "/ORV/Engine/Engine_use.log");
  EXPECT_NE(log.find("Sent [C:\\Music\\big.bin] from [0]"), std::string::npos);
  EXPECT_NE(
      log.find("Sent [C:\\Music\\big.bin] from [" + std::to_string(engine::kWindowBytes) + "]"),
      std::string::npos)
      << log;
}

// PC2's engine is held while PC1 takes in the first window: the cancel comes with one window
// arrived and the next on its way, whatever the speed of the machine.
void ClusterFixture::ExpectACancelledDownloadToLeaveNothing() {
  std::string pc1_log = Drive("PC1") + "/ORV/Engine/Engine_use.log";
  SendTheFirstWindowWhilePC1IsHeld();
  // PC2 is stopped before PC1 wakes, so the request for the second window stays unanswered and the
  // count comes to rest at exactly one window.
  kill(engines["PC2"]->pid(), SIGSTOP);
  kill(engines["PC1"]->pid(), SIGCONT);
  std::vector<int64_t> seen = {0};
  ASSERT_TRUE(WaitFor([&] {
    if (ArrivedBytes() != seen.back()) seen.push_back(ArrivedBytes());
    return seen.back() == engine::kWindowBytes;
  }));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(Get("PC1", kTransfers, "Transfer1 size"), std::to_string(kBigFileBytes));

  ProcessResult cancel = Orv("PC1", {"transfers", "cancel", "1"});
  EXPECT_EQ(cancel.status, 0) << cancel.err;
  // The cancelled state has to be there before PC2 goes on; otherwise the second window could
  // reach a transfer that is still open and be written.
  ASSERT_TRUE(WaitFor([&] { return Get("PC1", kTransfers, "Transfer1 state") == "cancelled"; }));
  // PC2 answers the fetch for the second window that PC1 sent half-way through the first.
  kill(engines["PC2"]->pid(), SIGCONT);
  // Counts the log lines about late chunks, moving one character past each match to find the next.
  // The comma after the number keeps a transfer 10 from being counted as 1.
  auto dropped = [&] {
    std::string log = ReadHostFile(pc1_log);
    int count = 0;
    for (size_t at = 0;
         (at = log.find("Dropped the chunk of transfer 1,", at)) != std::string::npos; ++at)
      ++count;
    return count;
  };
  // Waits until at least a full window of chunks has been dropped. Only then do the checks below
  // show that late data neither revived the transfer nor raised its count nor brought a file back.
  EXPECT_TRUE(
      WaitFor([&] { return dropped() >= engine::kWindowBytes / engine::kChunkBytes; }, 1500))
      << dropped();
  EXPECT_EQ(Get("PC1", kTransfers, "Transfer1 state"), "cancelled");
  EXPECT_EQ(ArrivedBytes(), engine::kWindowBytes);
  EXPECT_FALSE(std::filesystem::exists(Drive("PC1") + "/Downloads/big.bin"));
  EXPECT_FALSE(std::filesystem::exists(Drive("PC1") + "/Downloads/big.bin.1.part"));
  // The share is 8388608 of 20971520 bytes, which is 40 percent: a cancelled transfer stays listed
  // with what had arrived.
  EXPECT_EQ(Orv("PC1", {"transfers"}).out,
            "1\tcancelled\t8388608/20971520 (40%)\torv://PC2/C:\\Music\\big.bin\tto "
            "C:\\Downloads\\big.bin\n");
}

}  // namespace testing_support
