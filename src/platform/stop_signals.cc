#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int> stop_signal{0};
// A pipe that the handler writes one byte into: the self-pipe that wakes an event loop.
int wake_pipe[2] = {-1, -1};

void NoteStop(int signal_number) {
  stop_signal = signal_number;
  if (wake_pipe[1] >= 0) (void)!::write(wake_pipe[1], "s", 1);
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void CatchStopSignals() {
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;  // the flag alone still stops the program
  }
  SetHandler(NoteStop);
}

bool StopRequested() { return stop_signal != 0; }

int StopSignalDescriptor() { return wake_pipe[0]; }

void ReleaseStopSignals() {
  SetHandler(SIG_DFL);
  if (int signal_number = stop_signal.exchange(0)) ::raise(signal_number);
}

}  // namespace platform
