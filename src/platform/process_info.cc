/*
 * Asks the kernel for the process id and, through /proc, for the running program's path.
 */
#include "platform/process_info.h"

#include <limits.h>
#include <unistd.h>

namespace platform {

int ProcessId() { return static_cast<int>(getpid()); }

std::string OwnProgramPath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink writes no NUL, so its count bounds the text; a failure gives an empty path.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string{};
}

}  // namespace platform
