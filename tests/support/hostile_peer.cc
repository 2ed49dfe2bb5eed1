/*
 * Sets up PC1 and its engine on a shared spool, then forks a second program that joins the same
 * spool under the name in kHostile. Test and program talk only through files: Answer and Serve
 * rewrite the answers file, and Fetches reads the log beside it. SetUp writes that file empty
 * before the program starts, and TearDown kills the program before the base class cleans up.
 */
#include "support/hostile_peer.h"

#include <signal.h>
#include <sys/wait.h>

#include "support/host_files.h"

namespace testing_support {

void HostilePeerFixture::SetUp() {
  root = MakeTempFolder();
  answers = root + "/answers";
  WriteHostFile(answers, "");
  ProcessResult made = Orv("PC1", {"init", "--node", "PC1", "--cluster", root + "/spool"});
  ASSERT_EQ(made.status, 0) << made.err;
  WriteHostFile(Drive("PC1") + "/Downloads/.keep", "");
  StartEngine("PC1");
  StartHostileNode();
}

void HostilePeerFixture::StartHostileNode() {
  hostile_pid = fork();
  if (hostile_pid == 0) {
    execl(HOSTILE_NODE_BINARY, HOSTILE_NODE_BINARY, "--spool", (root + "/spool").c_str(), "--node",
          kHostile, "--answers", answers.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit ends the child without running the test program's exit
    // handlers in it.
    _exit(127);
  }
  // Known to PC1 once its folder is in the spool; living once it has beaten.
  ASSERT_TRUE(
      WaitFor([&] { return !ReadHostFile(root + "/spool/" + kHostile + "/alive").empty(); }));
}

void HostilePeerFixture::SignalHostileNode(int signal) {
  // kill treats 0 and negative ids as process groups or every process, so an unset or already
  // reaped id must stop here.
  if (hostile_pid <= 0) return;
  kill(hostile_pid, signal);
  if (signal == SIGKILL) {
    waitpid(hostile_pid, nullptr, 0);
    hostile_pid = -1;
  }
}

void HostilePeerFixture::TearDown() {
  SignalHostileNode(SIGKILL);
  ClusterFixture::TearDown();
}

void HostilePeerFixture::Answer(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  WriteHostFile(answers, text);
}

void HostilePeerFixture::Serve(const std::string& bytes) {
  WriteHostFile(root + "/served", bytes);
  Answer({"bytes=" + root + "/served"});
}

std::string HostilePeerFixture::Fetches() { return ReadHostFile(answers + ".log"); }

}  // namespace testing_support
