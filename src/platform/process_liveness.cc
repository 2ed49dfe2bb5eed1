#include "platform/process_liveness.h"

#include <signal.h>

#include <cerrno>

namespace platform {

bool ProcessRuns(int pid) {
  // EPERM: it runs, under another user.
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace platform
