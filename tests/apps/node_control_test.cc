// One engine per computer, and the commands that tell what runs on a computer and stop it: real
// orv and nimbo processes on a temporary prefix.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "support/host_files.h"
#include "support/process.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadHostFile;
using testing_support::RecordedProcess;
using testing_support::RunProcess;

bool ProcessRuns(int pid) { return ::kill(pid, 0) == 0; }

// Gone, or a zombie whose exit status its new parent has not taken yet.
bool Ended(int pid) {
  std::string stat = ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
  size_t end_of_name = stat.rfind(") ");
  return end_of_name == std::string::npos || stat[end_of_name + 2] == 'Z' ||
         stat[end_of_name + 2] == 'X';
}

class NodeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing_support::MakeTempFolder();
    prefix = root + "/PC1";
    ASSERT_EQ(Orv({"init", "--node", "PC1", "--cluster", root + "/spool"}).status, 0);
  }
  void TearDown() override {
    testing_support::StopProgramsServing(root);
    testing_support::RemovePrefixFolder(root);
  }

  ProcessResult Orv(std::vector<std::string> args) {
    args.insert(args.begin(), {ORV_BINARY, "--prefix", prefix});
    return RunProcess(args);
  }
  std::unique_ptr<RecordedProcess> StartEngine() {
    return std::make_unique<RecordedProcess>(
        std::vector<std::string>{ORV_BINARY, "--prefix", prefix, "engine"});
  }
  std::string Registry() { return ReadHostFile(prefix + "/drive_c/ORV/STATUS"); }
  // Checks every 20 ms, for ten seconds at most.
  template <class Condition>
  static bool WaitFor(Condition condition) {
    for (int i = 0; i < 500; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool StatusNodeSays(const std::string& line) {
    return WaitFor([&] { return Orv({"status-node"}).out.find(line + "\n") != std::string::npos; });
  }
  // The pid that status-node gives for the program, once it gives one; 0 when it never does.
  int PidOf(const std::string& program) {
    std::regex pattern("(^|\n)" + program + ": running, pid ([0-9]+)");
    int pid = 0;
    WaitFor([&] {
      std::smatch match;
      std::string out = Orv({"status-node"}).out;
      if (std::regex_search(out, match, pattern)) pid = std::stoi(match[2]);
      return pid != 0;
    });
    return pid;
  }

  // The responder that the running engine starts when asked to open it; 0 when none comes.
  int OpenResponder() {
    if (Orv({"send", "0.0.0.0", "0.0.0.0", "Open: Nimbo"}).status != 0) return 0;
    int responder = PidOf("Nimbo");
    bool registered =
        WaitFor([&] { return Registry().find("Nimbo running=Yes") != std::string::npos; });
    return registered ? responder : 0;
  }

  std::string root;
  std::string prefix;
};

TEST_F(NodeControlTest, ASecondEngineIsRefusedAndLeavesTheRegistryAlone) {
  std::unique_ptr<RecordedProcess> first = StartEngine();
  ASSERT_EQ(PidOf("engine"), first->pid());
  // The registration is whole once its last new key is there; what the second engine might touch
  // is compared after it.
  ASSERT_TRUE(
      WaitFor([&] { return Registry().find("Engine last login time=") != std::string::npos; }));
  std::string registry = Registry();

  ProcessResult second = Orv({"engine"});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("orv: an engine already runs on this computer (pid " +
                            std::to_string(first->pid()) + ", started "),
            std::string::npos)
      << second.err;
  EXPECT_EQ(Registry(), registry);

  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(), 0);
  EXPECT_NE(Registry().find("Engine running=No"), std::string::npos);
}

TEST_F(NodeControlTest, TheLockOfAKilledEngineHoldsNobody) {
  std::unique_ptr<RecordedProcess> killed = StartEngine();
  ASSERT_EQ(PidOf("engine"), killed->pid());
  ASSERT_TRUE(WaitFor([&] { return Registry().find("Engine running=Yes") != std::string::npos; }));
  killed->Kill();
  EXPECT_TRUE(
      StatusNodeSays("engine: not running (STATUS says it runs: it ended without being stopped)"));

  std::unique_ptr<RecordedProcess> next = StartEngine();
  EXPECT_EQ(PidOf("engine"), next->pid());
  next->Signal(SIGTERM);
  EXPECT_EQ(next->Wait(), 0);
}

TEST_F(NodeControlTest, StopEndsTheEngineAndTheResponderItStarted) {
  std::unique_ptr<RecordedProcess> engine = StartEngine();
  ASSERT_EQ(PidOf("engine"), engine->pid());
  ASSERT_EQ(Orv({"send", "0.0.0.0", "0.0.0.0", "Open: Nimbo"}).status, 0);
  int responder = PidOf("Nimbo");
  ASSERT_NE(responder, 0);
  ProcessResult status = Orv({"status-node"});
  EXPECT_NE(status.out.find("Nimbo: running, pid " + std::to_string(responder) +
                            ", started by the engine\n"),
            std::string::npos)
      << status.out;
  EXPECT_NE(status.out.find("KSX: not running\n"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("transport: spool folder "), std::string::npos) << status.out;
  EXPECT_TRUE(StatusNodeSays("living nodes: PC1"));

  ProcessResult stop = Orv({"stop"});
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_EQ(stop.out, "stopped the engine (pid " + std::to_string(engine->pid()) +
                          ")\nstopped Nimbo (pid " + std::to_string(responder) + ")\n");
  EXPECT_EQ(engine->Wait(), 0);
  EXPECT_FALSE(ProcessRuns(responder));
  // Both ended as closing ends them: unregistered.
  EXPECT_NE(Registry().find("Nimbo running=No"), std::string::npos);
  EXPECT_NE(Registry().find("Engine running=No"), std::string::npos);
  status = Orv({"status-node"});
  EXPECT_NE(status.out.find("engine: not running\n"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("Nimbo: not running\n"), std::string::npos) << status.out;

  stop = Orv({"stop"});
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(stop.out, "no engine runs on this computer\n");
}

TEST_F(NodeControlTest, TheResponderOfAKilledEngineEndsWithIt) {
  std::unique_ptr<RecordedProcess> engine = StartEngine();
  ASSERT_EQ(PidOf("engine"), engine->pid());
  int responder = OpenResponder();
  ASSERT_NE(responder, 0);

  engine->Kill();
  EXPECT_TRUE(WaitFor([&] { return Ended(responder); }));
  // Asked to end rather than killed: it ended as closing ends it, unregistered.
  EXPECT_NE(Registry().find("Nimbo running=No"), std::string::npos);
}

TEST_F(NodeControlTest, AResponderKilledWithItsEngineIsStartedAgainByTheNext) {
  std::unique_ptr<RecordedProcess> engine = StartEngine();
  ASSERT_EQ(PidOf("engine"), engine->pid());
  int responder = OpenResponder();
  ASSERT_NE(responder, 0);
  // As a service manager ends what remains of a service whose engine was killed: the responder
  // is killed before it can act on its engine's end, and the registry still says it runs.
  ::kill(responder, SIGSTOP);
  engine->Kill();
  ::kill(responder, SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return Ended(responder); }));
  ASSERT_NE(Registry().find("Nimbo running=Yes"), std::string::npos);

  std::unique_ptr<RecordedProcess> next = StartEngine();
  ASSERT_EQ(PidOf("engine"), next->pid());
  int again = OpenResponder();
  EXPECT_NE(again, 0);
  EXPECT_NE(again, responder);
}

TEST_F(NodeControlTest, AProgramThatIgnoresTheStopIsKilledAndMarkedNotRunning) {
  // A registered program whose launcher ignores SIGTERM, as a hung program would.
  const std::string launcher = prefix + "/drive_c/ORV/Stubborn.EXE";
  testing_support::WriteHostFile(launcher, "#!/bin/sh\ntrap '' TERM\nexec sleep 600\n");
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  ASSERT_EQ(Orv({"db", "set", "C:\\ORV\\STATUS", "Stubborn path", "C:\\ORV\\Stubborn.EXE"}).status,
            0);
  ASSERT_EQ(Orv({"db", "set", "C:\\ORV\\STATUS", "Stubborn running", "No"}).status, 0);
  std::unique_ptr<RecordedProcess> engine = StartEngine();
  ASSERT_EQ(PidOf("engine"), engine->pid());
  ASSERT_EQ(Orv({"send", "0.0.0.0", "0.0.0.0", "Open: Stubborn"}).status, 0);
  int stubborn = PidOf("Stubborn");
  ASSERT_NE(stubborn, 0);
  // As if it had registered itself.
  ASSERT_EQ(Orv({"db", "set", "C:\\ORV\\STATUS", "Stubborn running", "Yes"}).status, 0);

  ProcessResult stop = Orv({"stop"});
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_NE(stop.out.find("stopped Stubborn (pid " + std::to_string(stubborn) + ")\n"),
            std::string::npos)
      << stop.out;
  EXPECT_FALSE(ProcessRuns(stubborn));
  EXPECT_NE(Registry().find("Stubborn running=No"), std::string::npos);
  EXPECT_NE(ReadHostFile(prefix + "/drive_c/ORV/Engine/Engine_use.log")
                .find("| Killed [Stubborn] (process " + std::to_string(stubborn) + ")"),
            std::string::npos);
}

// A program marks itself running only once it is up; two "Open:" texts close behind each other
// come before that, and the second starts nothing. One that never marks itself running shows it.
TEST_F(NodeControlTest, TwoOpensOfOneProgramStartItOnce) {
  const std::string launcher = prefix + "/drive_c/ORV/Slow.EXE";
  testing_support::WriteHostFile(launcher, "#!/bin/sh\nexec sleep 600\n");
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  ASSERT_EQ(Orv({"db", "set", "C:\\ORV\\STATUS", "Slow path", "C:\\ORV\\Slow.EXE"}).status, 0);
  ASSERT_EQ(Orv({"db", "set", "C:\\ORV\\STATUS", "Slow running", "No"}).status, 0);
  std::unique_ptr<RecordedProcess> engine = StartEngine();
  ASSERT_EQ(PidOf("engine"), engine->pid());
  ASSERT_EQ(Orv({"send", "0.0.0.0", "0.0.0.0", "Open: Slow"}).status, 0);
  ASSERT_EQ(Orv({"send", "0.0.0.0", "0.0.0.0", "Open: Slow"}).status, 0);
  const std::string log = prefix + "/drive_c/ORV/Engine/Engine_use.log";
  ASSERT_TRUE(WaitFor([&] {
    return ReadHostFile(log).find("Not starting [Slow] again") != std::string::npos;
  })) << ReadHostFile(log);
  std::string text = ReadHostFile(log);
  size_t first = text.find("| Started [Slow]");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("| Started [Slow]", first + 1), std::string::npos) << text;

  ProcessResult stop = Orv({"stop"});
  EXPECT_EQ(stop.status, 0) << stop.err;
}

}  // namespace
