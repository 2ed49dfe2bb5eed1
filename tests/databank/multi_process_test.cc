// Several real programs on one databank or one queue at the same time, as the programs of an
// installation are: nothing written may be lost or doubled, no serial number used twice, and a
// reader may never find a key missing that nobody touched.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "databank/entries.h"
#include "interface_files/queue.h"
#include "interface_files/source_header.h"
#include "support/growing_value.h"
#include "support/process.h"
#include "support/store_workers.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::RecordedProcess;
using testing_support::TempPrefix;

constexpr const char* kBank = "C:\\Data\\bank.dat";

class MultiProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::PrepareForStoreWorkers(p); }
  std::unique_ptr<RecordedProcess> Worker(std::vector<std::string> args) {
    args.insert(args.begin(), {STORE_WORKER_BINARY, p.root()});
    return std::make_unique<RecordedProcess>(args);
  }
  TempPrefix p;
};

TEST_F(MultiProcessTest, RewritingWritersAndReadersLoseNothing) {
  constexpr int kWrites = 300;
  p.Write(kBank, "Constant=here\r\n");
  auto reader = Worker({"read", kBank, "Constant", "C:\\stop"});
  std::vector<std::unique_ptr<RecordedProcess>> writers;
  for (const char* id : {"1", "2", "3"}) {
    writers.push_back(Worker({"rewrite", kBank, id, std::to_string(kWrites)}));
  }
  for (auto& writer : writers) EXPECT_EQ(writer->Wait(), 0);
  p.Write("C:\\stop", "");
  EXPECT_EQ(reader->Wait(), 0);

  std::istringstream report(reader->Output());
  std::string word;
  long reads = 0;
  long empty = -1;
  report >> word >> reads >> word >> empty;
  EXPECT_GT(reads, 0);
  EXPECT_EQ(empty, 0) << "reads that found the constant key missing";
  RecordProperty("reads", static_cast<int>(reads));
  for (const char* id : {"1", "2", "3"}) {
    for (int i = kWrites - 10; i < kWrites; ++i) {
      std::string key = "W" + std::string(id) + "-" + std::to_string(i % 10);
      EXPECT_EQ(databank::Query(p.db(), kBank, key), testing_support::GrowingValue(i)) << key;
    }
  }
  for (const auto& [key, count] : testing_support::KeyCounts(p.Read(kBank)))
    EXPECT_EQ(count, 1) << key;
}

TEST_F(MultiProcessTest, SixSerialAppendersNeverShareANumber) {
  constexpr int kAppends = 50;
  std::vector<std::unique_ptr<RecordedProcess>> appenders;
  for (int id = 1; id <= 6; ++id) {
    appenders.push_back(Worker({"serials", kBank, std::to_string(id), std::to_string(kAppends)}));
  }
  for (auto& appender : appenders) EXPECT_EQ(appender->Wait(), 0);

  std::set<std::string> values;
  for (int n = 1; n <= 6 * kAppends; ++n) {
    values.insert(databank::Query(p.db(), kBank, "Item" + std::to_string(n)));
  }
  EXPECT_EQ(databank::Query(p.db(), kBank, "Item" + std::to_string(6 * kAppends + 1)), "");
  std::set<std::string> expected;
  for (int id = 1; id <= 6; ++id) {
    for (int i = 0; i < kAppends; ++i)
      expected.insert(std::to_string(id) + "-" + std::to_string(i));
  }
  EXPECT_EQ(values, expected);
  for (const auto& [key, count] : testing_support::KeyCounts(p.Read(kBank)))
    EXPECT_EQ(count, 1) << key;
}

TEST_F(MultiProcessTest, ThreeQueueWritersAndOneReaderDeliverEveryEntryOnceInOrder) {
  constexpr int kEntries = 600;
  constexpr const char* kQueue = "C:\\Net\\busy.POF";
  std::vector<std::unique_ptr<RecordedProcess>> writers;
  for (const char* id : {"A", "B", "C"}) {
    writers.push_back(Worker({"write", kQueue, id, std::to_string(kEntries)}));
  }
  auto reader = Worker({"pop", kQueue, std::to_string(3 * kEntries)});
  for (auto& writer : writers) EXPECT_EQ(writer->Wait(), 0);
  EXPECT_EQ(reader->Wait(), 0);

  std::map<std::string, int> next{{"A", 0}, {"B", 0}, {"C", 0}};
  std::istringstream lines(reader->Output());
  for (std::string line; std::getline(lines, line);) {
    std::string id = line.substr(0, line.find(' '));
    ASSERT_EQ(line, id + " " + std::to_string(next[id]++)) << "out of order or doubled";
  }
  EXPECT_EQ(next, (std::map<std::string, int>{{"A", kEntries}, {"B", kEntries}, {"C", kEntries}}));
  EXPECT_EQ(p.Read(kQueue), "");
}

}  // namespace
