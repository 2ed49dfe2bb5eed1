#include "platform/child_processes.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// How often the children are looked at while they are given time to end.
constexpr std::chrono::milliseconds kLookEvery(20);

std::string ProcFile(int pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sends the signal to the child's process group when it has one apart from this process (as a
// program started through a launcher has), else to the child alone: never to this process's own
// group.
void SignalChild(int pid, int signal_number) {
  pid_t group = ::getpgid(pid);
  if (group > 1 && group != ::getpgrp()) {
    ::kill(-group, signal_number);
  } else {
    ::kill(pid, signal_number);
  }
}

// Gives false once this process has no child left.
bool ReapSome(std::vector<int>& reaped) {
  for (;;) {
    pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
    if (pid > 0) {
      reaped.push_back(pid);
      continue;
    }
    if (pid < 0 && errno == EINTR) continue;
    return pid == 0;
  }
}

}  // namespace

void AdoptOrphanedDescendants() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<int> ChildrenOf(int pid) {
  std::vector<int> children;
  if (pid <= 0) return children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    int child = std::stoi(name);
    if (ParentOf(child) == pid) children.push_back(child);
  }
  std::sort(children.begin(), children.end());
  return children;
}

int ParentOf(int pid) {
  if (pid <= 0) return 0;
  // The name in parentheses may hold blanks and parentheses itself; the fields after it do not.
  std::string stat = ProcFile(pid, "stat");
  size_t end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end_of_name + 1));
  std::string state;
  int parent = 0;
  fields >> state >> parent;
  return fields ? parent : 0;
}

void AskToEnd(int pid) {
  if (pid <= 0 || ::kill(pid, SIGTERM) != 0) {
    throw std::system_error(pid <= 0 ? ESRCH : errno, std::generic_category(),
                            "cannot send SIGTERM to process " + std::to_string(pid));
  }
}

std::vector<int> ReapEndedChildren() {
  std::vector<int> reaped;
  ReapSome(reaped);
  return reaped;
}

std::vector<int> EndChildren(std::chrono::milliseconds grace) {
  std::vector<int> reaped;
  // A child that ends may leave programs of its own, which become children of this process and
  // are asked to end in their turn.
  std::set<int> asked;
  auto deadline = std::chrono::steady_clock::now() + grace;
  for (;;) {
    for (int child : ChildrenOf(::getpid())) {
      if (asked.insert(child).second) SignalChild(child, SIGTERM);
    }
    if (!ReapSome(reaped) || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kLookEvery);
  }
  std::vector<int> killed = ChildrenOf(::getpid());
  for (int child : killed) SignalChild(child, SIGKILL);
  for (int child : killed) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ReapSome(reaped);
  return killed;
}

}  // namespace platform
