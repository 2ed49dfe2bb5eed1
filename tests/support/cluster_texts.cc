// Texts between the nodes of a test cluster in numbers: one node's programs sending thousands to
// another's application while the receiving engine is killed again and again, or while the
// receiver searches the cluster.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "support/cluster_fixture.h"
#include "support/host_files.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNimboInbox = "C:\\ORV\\Nimbo\\Nimbo.interface.POF";
constexpr const char* kPostOffice = "C:\\ORV\\Engine\\PO input.POF";

// Appends `count` envelopes "<from> to <to>: Nimbo: <label> <i>" to the sender's post office,
// the way its programs would.
void SendTexts(const std::string& prefix, const std::string& from, const std::string& to,
               const std::string& label, int count) {
  ProcessResult written = RunProcess(
      {STORE_WORKER_BINARY, prefix, "write", kPostOffice,
       "SET SOURCE = " + from + "\r\nSENDTO [" + to + "] Nimbo: " + label, std::to_string(count)});
  ASSERT_EQ(written.status, 0) << written.err;
}

// The numbers of the texts "<label> <i>" in the lines, in the order they stand.
std::vector<int> Numbers(const std::string& lines, const std::string& label) {
  std::vector<int> numbers;
  std::string mark = label + " ";
  for (size_t at = lines.find(mark); at != std::string::npos; at = lines.find(mark, at + 1)) {
    numbers.push_back(std::atoi(lines.c_str() + at + mark.size()));
  }
  return numbers;
}

// Each of 0..count-1 once, in order.
void ExpectEachOnceInOrder(const std::vector<int>& numbers, int count) {
  std::vector<int> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  int doubled = static_cast<int>(sorted.end() - std::unique(sorted.begin(), sorted.end()));
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(count - static_cast<int>(sorted.size()), 0) << "lost";
  EXPECT_EQ(doubled, 0) << "doubled";
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "out of order";
}

// What the last whole "rows" printed: the last block of three lines before an end mark.
std::string LastRows(const std::string& output) {
  std::istringstream lines(output);
  std::string block;
  std::string rows;
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line == ".") {
      if (count == 3) rows = block;
      block.clear();
      count = 0;
    } else {
      block += line + "\n";
      ++count;
    }
  }
  return rows;
}

int EntriesIn(const std::string& queue) {
  int entries = 0;
  for (size_t at = queue.find("--- Entry"); at != std::string::npos;
       at = queue.find("--- Entry", at + 1)) {
    ++entries;
  }
  return entries;
}

}  // namespace

void ClusterFixture::ExpectEveryTextOnceWhileTheReceiverIsKilled(int texts, int kills) {
  // PC1's application takes the entries off its inbox as they come.
  RecordedProcess application(
      {STORE_WORKER_BINARY, Prefix("PC1"), "pop", kNimboInbox, std::to_string(texts)});
  SendTexts(Prefix("PC2"), "PC2", "PC1", "crash", texts);
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> pause_ms(20, 250);
  int killed = 0;
  for (; killed < kills; ++killed) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    kill(engines["PC1"]->pid(), SIGKILL);
    engines["PC1"]->Stop();
    StartEngine("PC1");
  }
  std::string inbox = Drive("PC1") + "/ORV/Nimbo/Nimbo.interface.POF";
  // The application ends once it has taken as many entries as were sent.
  bool all_came = WaitFor(
      [&] { return Numbers(application.Output(), "crash").size() >= static_cast<size_t>(texts); },
      4500);
  if (!all_came) application.Kill();
  application.Wait();
  // A doubled text would stand in the inbox after the application has ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string taken = application.Output() + ReadHostFile(inbox);
  EXPECT_TRUE(all_came) << EngineLogs();
  ExpectEachOnceInOrder(Numbers(taken, "crash"), texts);
  EXPECT_EQ(killed, kills);
}

void ClusterFixture::ExpectTextsInOrderAndAWholeFileWhile(int texts,
                                                          const std::function<void()>& disturb) {
  RecordedProcess application(
      {STORE_WORKER_BINARY, Prefix("PC1"), "pop", kNimboInbox, std::to_string(texts)});
  std::string big = AskForABigFileOfPC2();
  ASSERT_TRUE(WaitFor([&] { return ArrivedBytes() > 0; }, 1500));
  // The texts go while the chunks do, from the same sender to the same receiver.
  SendTexts(Prefix("PC2"), "PC2", "PC1", "beside", texts);
  disturb();
  bool all_came = WaitFor(
      [&] { return Numbers(application.Output(), "beside").size() >= static_cast<size_t>(texts); },
      4500);
  if (!all_came) application.Kill();
  application.Wait();
  EXPECT_TRUE(all_came);
  ExpectEachOnceInOrder(Numbers(application.Output(), "beside"), texts);
  EXPECT_TRUE(WaitFor([&] { return ArrivedBytes() == static_cast<int64_t>(big.size()); }, 4500));
  EXPECT_TRUE(ReadHostFile(Drive("PC1") + "/Downloads/big.bin") == big);
}

void ClusterFixture::ExpectSearchesAnsweredDuringAFlood(int texts, int searches) {
  std::vector<std::string> init = {"init", "--node", "PC4"};
  for (const std::string& argument : TransportArguments("PC4")) init.push_back(argument);
  ASSERT_EQ(Orv("PC4", init).status, 0);
  StartEngine("PC4");
  ASSERT_TRUE(WaitFor(
      [&] {
        return ReadHostFile(Drive("PC1") + "/ORV/Cluster/Nodes/PC4").find("EXISTS!") !=
               std::string::npos;
      },
      1500));
  RecordedProcess window({NIMBO_BINARY, "--headless", "--prefix", Prefix("PC1")}, {}, true);
  // Each command the window has carried out ends its output with a line "."; waiting for as many
  // as were sent tells that it is done with them.
  int commands = 0;
  auto command = [&](const std::string& line) {
    window.Send(line + "\n");
    ++commands;
  };
  auto all_done = [&] {
    std::string out = window.Output();
    int done = out.starts_with(".\n") ? 1 : 0;
    for (size_t at = out.find("\n.\n"); at != std::string::npos; at = out.find("\n.\n", at + 1)) {
      ++done;
    }
    return done >= commands;
  };
  command("select Audio");
  SendTexts(Prefix("PC4"), "PC4", "PC1", "flood", texts);

  std::string inbox = Drive("PC1") + "/ORV/Nimbo/Nimbo.interface.POF";
  std::atomic<bool> sampling{true};
  int most_entries = 0;
  std::thread sampler([&] {
    while (sampling) {
      most_entries = std::max(most_entries, EntriesIn(ReadHostFile(inbox)));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  // A search is answered once the window shows the songs of PC1, PC2 and PC3; the flooder has
  // none, and its answer may come behind its flood. Between searches a pause, as a user's.
  std::vector<double> seconds;
  for (int i = 0; i < searches; ++i) {
    command("run 1000");
    ASSERT_TRUE(WaitFor(all_done, 1500));
    size_t before = window.Output().size();
    Clock::time_point start = Clock::now();
    command("find");
    bool answered = false;
    while (!answered && Clock::now() - start < std::chrono::seconds(30)) {
      command("run 20");
      command("rows");
      WaitFor(all_done, 1500);
      answered = Sources(LastRows(window.Output().substr(before))) == kAllSources;
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (!answered) {
      ADD_FAILURE() << "search " << i << " unanswered after 30 s; PC1's post office holds "
                    << EntriesIn(ReadHostFile(Drive("PC1") + "/ORV/Engine/PO input.POF"))
                    << " entries; the window shows\n"
                    << LastRows(window.Output().substr(before));
    }
  }
  std::sort(seconds.begin(), seconds.end());
  RecordProperty("median_search_ms", static_cast<int>(seconds[seconds.size() / 2] * 1000));
  RecordProperty("slowest_search_ms", static_cast<int>(seconds.back() * 1000));

  // The window takes the rest of the flood, and answers each text it does not know with its
  // version: PC4 hears once from it for each text of the flood.
  std::string pc4_log = Drive("PC4") + "/ORV/Engine/Engine_use.log";
  auto replies = [&] { return CountInHostFile(pc4_log, "Message for the user from [PC1]"); };
  // As long as the replies come; a machine slowed down (the sanitizers) only takes longer.
  for (int seen = replies(), still = 0; seen < texts && still < 100;) {
    command("run 100");
    WaitFor(all_done, 1500);
    int now = replies();
    still = now == seen ? still + 1 : 0;
    seen = now;
  }
  command("quit");
  window.Wait();
  sampling = false;
  sampler.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(replies(), texts);
  EXPECT_LE(most_entries, 200);
  RecordProperty("most_inbox_entries", most_entries);
}

}  // namespace testing_support
