// A cluster of three computers on this host, with real processes: the engines, the responders of
// PC2 and PC3, and a headless window on PC1 that searches, pages and downloads. What carries the
// messages between the engines is up to the test that derives from it: it names the arguments
// that make a prefix a node.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace testing_support {

inline const char* const kClusterNodes[] = {"PC1", "PC2", "PC3"};
inline const std::set<std::string> kAllSources = {"PC1:", "PC2:", "PC3:"};
// What "status" shows once every node has answered a search and every item has arrived.
inline const char* const kEveryNodeAnswered =
    "100% of the results displayed.\t3 node(s) responded.\n3 hits from 3 nodes. Asked 3 nodes: "
    "PC1, "
    "PC2, PC3 answered\n";

class ClusterFixture : public ::testing::Test {
 protected:
  // What follows "init --node NODE" for the transport under test.
  virtual std::vector<std::string> TransportArguments(const std::string& node) = 0;
  // What a node's programs run under (its own network, say); nothing by default.
  virtual std::vector<std::string> Launcher(const std::string&) { return {}; }
  // argv, run under the node's Launcher.
  std::vector<std::string> OnNode(const std::string& node, const std::vector<std::string>& argv);

  // Makes `root` (set before), the three nodes with a song each, and starts them all; waits
  // until PC1 sees every node live.
  void StartCluster();
  void TearDown() override;
  // Whether the node knows every node of the cluster to be live.
  bool SeesEveryNode(const std::string& node);

  std::string Prefix(const std::string& node) { return root + "/" + node; }
  std::string Drive(const std::string& node) { return Prefix(node) + "/drive_c"; }
  ProcessResult Orv(const std::string& node, std::vector<std::string> args);
  void Set(const std::string& node, const std::string& databank, const std::string& key,
           const std::string& value);
  std::string Get(const std::string& node, const std::string& databank, const std::string& key);
  void StartEngine(const std::string& node);
  // Checks the condition every 20 ms, for six seconds at most; gives whether it came true.
  template <class Condition>
  bool WaitFor(Condition condition, int tries = 300);
  // Runs the headless window of PC1 with the commands; gives each command's output.
  std::vector<std::string> Window(const std::vector<std::string>& commands);
  // The command line of PC1's headless window, and the outputs of its commands in what it printed.
  std::vector<std::string> WindowOfPC1();
  static std::vector<std::string> CommandOutputs(const std::string& out);
  // The sources of the three shown rows, as a set.
  static std::set<std::string> Sources(const std::string& rows);
  // A search of each kind from PC1, answered by every node.
  void ExpectEachKindOfSearchAnsweredByEveryNode(const std::string& wait_ms);
  // The outputs of "status", "rows", "down", "rows" after a search for Audio: each node's song,
  // once.
  void ExpectEverySongOnce(const std::vector<std::string>& outputs);
  // orv search on PC1 prints PC2's song, and as JSON each node's, with the nodes that answered;
  // orv get fetches the song whole; a search without hits exits with 1.
  void ExpectATerminalSearchToFindWhatOrvGetFetches();
  // PC2 shares 20,000 files that a search for "Many of" finds: orv search on PC1 hears its answer
  // with as many hits as the table files, counts it as answering, and files them, saying how many
  // PC2 found.
  void ExpectANodeWithManyMatchingFilesToAnswerWithTheRowsOfTheTable();
  // PC3 offers a file of several chunks, its bytes all different from their neighbours, so that a
  // chunk lost, repeated or put in the wrong place shows; PC1's window finds it and downloads it.
  void ExpectARemoteHitOfSeveralChunksToArriveByteForByte();
  // A search from PC1 while PC2's engine is killed and started again.
  void ExpectEveryItemOnceWhileAnEngineIsKilledAndRestarted();
  // A 20 MiB download from PC2 whose engine is killed with a part of the file sent and started
  // again: it goes on from the bytes that arrived.
  void ExpectADownloadToResumeAfterItsServerWasKilled();
  // A 20 MiB download from PC2 that PC1's user cancels half-way: it ends with nothing left of it,
  // and the chunks still on their way are dropped.
  void ExpectACancelledDownloadToLeaveNothing();

  // PC2's programs send PC1's application `texts` texts, which it takes off its inbox as they
  // come, while PC1's engine is killed (SIGKILL) `kills` times at random moments and started
  // again: each text arrives once, and in the order sent.
  void ExpectEveryTextOnceWhileTheReceiverIsKilled(int texts, int kills);
  // PC2's programs send PC1's application `texts` texts while PC1 downloads a 20 MiB file of
  // PC2, and once a part of the file has arrived `disturb` runs: each text arrives once and in
  // the order sent, and the file arrives whole.
  void ExpectTextsInOrderAndAWholeFileWhile(int texts, const std::function<void()>& disturb);
  // A fourth node, PC4, floods PC1's window with `texts` texts while the window searches
  // `searches` times: each search is answered by PC1, PC2 and PC3 (the median time is recorded),
  // the window's inbox never holds more than its backlog, and the window receives each text of
  // the flood once (it answers each, to PC4).
  void ExpectSearchesAnsweredDuringAFlood(int texts, int searches);

  std::string root;
  std::map<std::string, std::unique_ptr<BackgroundProcess>> engines;
  std::vector<BackgroundProcess> processes;

 private:
  // PC2 offers a 20 MiB file, which PC1 is asked through its ZELK folder to download as its
  // transfer 1; gives the file's bytes.
  std::string AskForABigFileOfPC2();
  // The two halves of it: PC2 shares the file (and gives its content), PC1 is asked for it.
  std::string OfferABigFileOnPC2();
  void AskPC1ForTheBigFile();
  // The file offered and asked for, and its first window sent by PC2 while PC1's engine is held;
  // PC1's engine is left held, PC2's running. Gives the file's bytes.
  std::string SendTheFirstWindowWhilePC1IsHeld();
  // The end of each node's engine log, for a failure to show what the engines met.
  std::string EngineLogs();
  // The bytes of transfer 1 that have arrived at PC1.
  int64_t ArrivedBytes();
};

template <class Condition>
bool ClusterFixture::WaitFor(Condition condition, int tries) {
  for (int i = 0; i < tries; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace testing_support
