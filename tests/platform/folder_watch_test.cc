// The rest of an idle loop: ended by changes in the folders it waits on, by a descriptor another
// source signals through, and by a stop signal.
#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/stop_signals.h"
#include "platform/wake_signal.h"
#include "support/host_files.h"

namespace {

using std::chrono::milliseconds;
using testing_support::WriteHostFile;

class FolderWatchTest : public ::testing::Test {
 protected:
  void TearDown() override { testing_support::RemovePrefixFolder(root); }

  std::string root = testing_support::MakeTempFolder();
  std::string folder = root + "/queues";
  platform::FolderWatch watch;
};

TEST_F(FolderWatchTest, OnlyChangesThatMayBringWorkEndTheRest) {
  struct Case {
    const char* what;
    std::string only_name;
    std::function<void(const std::string& folder)> change;
    bool ends_rest;
  } cases[] = {
      {"a new file", "", [](const std::string& f) { WriteHostFile(f + "/1", "x"); }, true},
      {"a file moved in", "",
       [](const std::string& f) {
         WriteHostFile(f + "/../elsewhere", "x");
         std::filesystem::rename(f + "/../elsewhere", f + "/2");
       },
       true},
      {"a removal", "", [](const std::string& f) { std::filesystem::remove(f + "/old"); }, false},
      {"the named file, in another case", "PO.POF",
       [](const std::string& f) { WriteHostFile(f + "/po.pof", "entry"); }, true},
      {"a neighbour of the named file", "PO.POF",
       [](const std::string& f) { WriteHostFile(f + "/Engine_use.log", "record"); }, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    WriteHostFile(folder + "/old", "");
    watch.WaitOn({{folder, c.only_name}});
    EXPECT_FALSE(watch.Rest(milliseconds(0))) << c.what;
    c.change(folder);
    EXPECT_EQ(watch.Rest(milliseconds(0)), c.ends_rest) << c.what;
  }
}

TEST_F(FolderWatchTest, WithoutChangesTheRestLastsItsTimeOut) {
  std::filesystem::create_directories(folder);
  watch.WaitOn({{folder}, {root + "/missing"}});
  EXPECT_FALSE(watch.Rest(milliseconds(20)));
}

TEST_F(FolderWatchTest, AFolderThatAppearsOrComesBackIsWatchedFromTheNextWaitOn) {
  watch.WaitOn({{folder}});
  for (int round = 0; round < 2; ++round) {
    std::filesystem::create_directories(folder);
    watch.WaitOn({{folder}});
    WriteHostFile(folder + "/1", "x");
    EXPECT_TRUE(watch.Rest(milliseconds(0))) << round;
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(watch.Rest(milliseconds(0))) << round;
  }
}

TEST_F(FolderWatchTest, AWakeSignalEndsTheRestUntilItIsCleared) {
  platform::WakeSignal wake;
  watch.WaitOn({});
  watch.AlsoWakeOn(wake.descriptor());
  EXPECT_FALSE(watch.Rest(milliseconds(5)));
  wake.Notify();
  wake.Notify();
  EXPECT_TRUE(watch.Rest(std::chrono::minutes(1)));
  // Until its owner clears it, every rest ends at once.
  EXPECT_TRUE(watch.Rest(std::chrono::minutes(1)));
  wake.Clear();
  EXPECT_FALSE(watch.Rest(milliseconds(5)));
}

TEST_F(FolderWatchTest, AStopSignalEndsTheRest) {
  EXPECT_EXIT(
      {
        platform::CatchStopSignals();
        std::raise(SIGTERM);
        std::exit(watch.Rest(std::chrono::minutes(1)) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
