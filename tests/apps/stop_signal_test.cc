// SIGTERM and SIGINT end every long-running program the way closing it does, whenever they come:
// also in the first moments after the program has registered as running.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "support/host_files.h"
#include "support/process.h"

namespace {

using testing_support::ReadHostFile;
using testing_support::RecordedProcess;

struct Program {
  const char* label;
  std::vector<std::string> arguments;  // after the binary and --prefix
  // The name the program has in the STATUS registry. It also picks the binary, through BinaryOf.
  std::string registered_as;
  bool interactive = false;
  std::vector<std::string> environment = {};
};

// GoogleTest finds this by the argument's type and prints the label for a failed case, instead of
// the bytes of the struct.
void PrintTo(const Program& program, std::ostream* out) { *out << program.label; }

std::string BinaryOf(const std::string& registered_as) {
  if (registered_as == "Engine") return ORV_BINARY;
  if (registered_as == "KSX") return KESTRIX_BINARY;
  return NIMBO_BINARY;
}

class StopSignalTest : public ::testing::TestWithParam<Program> {
 protected:
  // Each program gets a computer of its own, which all rounds of its test then share.
  void SetUp() override {
    root = testing_support::MakeTempFolder();
    ASSERT_EQ(testing_support::RunProcess({ORV_BINARY, "--prefix", root + "/PC1", "init", "--node",
                                           "PC1", "--cluster", root + "/spool"})
                  .status,
              0);
  }
  void TearDown() override { testing_support::RemovePrefixFolder(root); }
  // Read anew from the disk at each call, so that polling sees what the running program has
  // written since.
  std::string Registry() { return ReadHostFile(root + "/PC1/drive_c/ORV/STATUS"); }
  std::string root;
};

TEST_P(StopSignalTest, EndsCleanlyWhenStoppedRightAfterItRegistered) {
  const Program& program = GetParam();
  const std::string binary = BinaryOf(program.registered_as);
  const std::string running = program.registered_as + " running=Yes";
  const std::string stopped = program.registered_as + " running=No";
  // The first stop comes as soon as the registry says so; later ones when the program is busy.
  const int delays_ms[] = {0, 0, 1, 5, 20, 100};
  // Even rounds send SIGTERM after 0, 1 and 20 ms, odd ones SIGINT after 0, 5 and 100 ms, so both
  // signals meet an early and a late moment. Each round needs the one before to have left
  // running=No: a stale Yes would end the wait below before the new process has registered.
  for (int round = 0; round < static_cast<int>(std::size(delays_ms)); ++round) {
    std::vector<std::string> argv = {binary, "--prefix", root + "/PC1"};
    argv.insert(argv.end(), program.arguments.begin(), program.arguments.end());
    RecordedProcess process(argv, program.environment, program.interactive);
    bool registered = false;
    // Waits at least 10 s in all (20000 times 500 µs). The short step keeps the first signal close
    // to the moment of registering.
    for (int i = 0; i < 20000 && !registered; ++i) {
      registered = Registry().find(running) != std::string::npos;
      if (!registered) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(registered) << program.label << " round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(delays_ms[round]));
    process.Signal(round % 2 ? SIGINT : SIGTERM);
    // A process that dies of the signal itself has no exit status 0, so the program must catch it
    // and leave by its normal way.
    EXPECT_EQ(process.Wait(), 0) << program.label << " round " << round;
    // Read once, without polling: the entry must already be written when the process has ended.
    EXPECT_NE(Registry().find(stopped), std::string::npos) << program.label << " round " << round;
  }
}

// The labels become part of the test names, so they must differ from each other and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryLongRunningProgram, StopSignalTest,
    ::testing::Values(Program{"HeadlessResponder", {"--headless", "--serve"}, "Nimbo"},
                      Program{"HeadlessWindow", {"--headless"}, "Nimbo", true},
                      Program{"QtWindow", {}, "Nimbo", false, {"QT_QPA_PLATFORM=offscreen"}},
                      Program{"Engine", {"engine"}, "Engine"},
                      Program{"KestrixHeadless", {"--headless"}, "KSX", true},
                      Program{"KestrixWindow", {}, "KSX", false, {"QT_QPA_PLATFORM=offscreen"}}),
    [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.label); });

}  // namespace
