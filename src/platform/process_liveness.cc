#include "platform/process_liveness.h"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace platform {
namespace {

// An ended process whose parent has not yet taken its exit status: init takes its time with the
// orphans it adopts.
bool IsZombie(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The name in parentheses may hold blanks and parentheses itself; the state follows it.
  size_t end_of_name = stat.rfind(") ");
  return end_of_name != std::string::npos && end_of_name + 2 < stat.size() &&
         stat[end_of_name + 2] == 'Z';
}

}  // namespace

bool ProcessRuns(int pid) {
  // EPERM: it runs, under another user.
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM) && !IsZombie(pid);
}

}  // namespace platform
