// Programs killed (SIGKILL) at random moments while they rewrite a databank or take entries off a
// queue, a few hundred times: whatever moment the kill hits, the next program to touch the file
// finds every entry once, at once, with no waiting for a time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "databank/entries.h"
#include "interface_files/queue.h"
#include "support/process.h"
#include "support/store_workers.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::RecordedProcess;
using testing_support::TempPrefix;

constexpr int kRounds = 250;
constexpr auto kTimeBudget = std::chrono::seconds(40);

class CrashInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::PrepareForStoreWorkers(p); }
  // Starts the worker and kills it after a random pause long enough for it to be at work.
  void KillAtRandom(RecordedProcess& worker, int max_ms) {
    std::uniform_int_distribution<int> pause_us(2000, max_ms * 1000);
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    worker.Kill();
  }
  bool OutOfTime() const { return std::chrono::steady_clock::now() - start > kTimeBudget; }
  TempPrefix p;
  std::mt19937 random{20261213};
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

TEST_F(CrashInjectionTest, AKilledRewriteLosesAndDoublesNoEntry) {
  constexpr const char* kBank = "C:\\Data\\bank.dat";
  // Big enough that a good part of each rewrite is spent copying lines back.
  constexpr int kFixed = 3000;
  std::string fixed;
  for (int i = 0; i < kFixed; ++i)
    fixed += "F" + std::to_string(i) + "=fixed " + std::to_string(i) + "\r\n";
  p.Write(kBank, fixed);
  int lost = 0;
  int doubled = 0;
  int rounds = 0;
  int caught_mid_rewrite = 0;  // the kill left a swap file behind
  for (; rounds < kRounds && !OutOfTime(); ++rounds) {
    // Keys of its own each round, so that every value outgrows the one before.
    RecordedProcess writer(
        {STORE_WORKER_BINARY, p.root(), "rewrite", kBank, std::to_string(rounds), "100000000"});
    KillAtRandom(writer, 30);
    if (p.Exists("C:\\TEMP\\DSP.Data.bank.dat.TMP")) ++caught_mid_rewrite;
    // The first touch after the kill, by another program, sees every line:
    if (databank::Query(p.db(), kBank, "F" + std::to_string(kFixed - 1)) !=
        "fixed " + std::to_string(kFixed - 1)) {
      ++lost;
    }
    std::map<std::string, int> counts = testing_support::KeyCounts(p.Read(kBank));
    for (const auto& [key, count] : counts) doubled += count - 1;
    for (int i = 0; i < kFixed; ++i) lost += counts.count("F" + std::to_string(i)) ? 0 : 1;
    ASSERT_FALSE(p.Exists("C:\\TEMP\\DSP.Data.bank.dat.TMP")) << "round " << rounds;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(doubled, 0);
  RecordProperty("rounds", rounds);
  RecordProperty("caught_mid_rewrite", caught_mid_rewrite);
}

TEST_F(CrashInjectionTest, AKilledQueueRemovalLosesAndDoublesNoEntry) {
  constexpr const char* kQueue = "C:\\Net\\inbox.POF";
  constexpr int kEntries = 150;
  int lost = 0;
  int doubled = 0;
  int rounds = 0;
  int caught_mid_removal = 0;  // the kill left a swap file behind
  for (; rounds < kRounds && !OutOfTime(); ++rounds) {
    std::string round = "r" + std::to_string(rounds) + " ";
    for (int i = 0; i < kEntries; ++i) {
      interface_files::WriteEntry(p.files(), kQueue, round + std::to_string(i));
    }
    RecordedProcess reader({STORE_WORKER_BINARY, p.root(), "pop", kQueue, "0"});
    KillAtRandom(reader, 40);
    if (!std::filesystem::is_empty(p.os().HostPath("C:\\TEMP"))) ++caught_mid_removal;
    // The reader prints an entry before it removes it: the last one printed may still be there.
    std::vector<std::string> taken;
    std::istringstream printed(reader.Output());
    for (std::string line; std::getline(printed, line);) taken.push_back(line);
    std::vector<std::string> left;
    for (std::string text; !(text = interface_files::ReadTopEntry(p.files(), kQueue)).empty();) {
      interface_files::DeleteTopEntry(p.files(), kQueue);
      left.push_back(text.substr(0, text.find("\r\n")));
    }
    if (!taken.empty() && !left.empty() && taken.back() == left.front()) taken.pop_back();
    std::vector<std::string> all = taken;
    all.insert(all.end(), left.begin(), left.end());
    std::set<std::string> distinct(all.begin(), all.end());
    doubled += static_cast<int>(all.size() - distinct.size());
    for (int i = 0; i < kEntries; ++i) lost += distinct.count(round + std::to_string(i)) ? 0 : 1;
    for (size_t i = 1; i < left.size(); ++i) {
      ASSERT_LT(std::stoi(left[i - 1].substr(round.size())),
                std::stoi(left[i].substr(round.size())))
          << "out of order in round " << rounds;
    }
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(doubled, 0);
  RecordProperty("rounds", rounds);
  RecordProperty("caught_mid_removal", caught_mid_removal);
}

}  // namespace
