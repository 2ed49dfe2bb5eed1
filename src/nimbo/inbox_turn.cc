#include "nimbo/inbox_turn.h"

#include <chrono>

#include "platform/process_info.h"

namespace window {
namespace {

// A tick and a look at the window mark are short: the lock is tried again after this long.
constexpr std::chrono::milliseconds kPoll{1};
constexpr int kMarkAttempts = 100;

}  // namespace

std::optional<platform::ProcessLock> TakeInbox(platform::Os& os, std::string& holder) {
  std::string path = os.HostPath(kInboxTurn);
  std::string record = "pid " + std::to_string(platform::ProcessId());
  for (;;) {
    if (std::optional<platform::ProcessLock> lock = platform::ProcessLock::TryTake(path, record)) {
      return lock;
    }
    // Only a holder of the whole lock leaves a record to read; a tick only shares it.
    if (std::optional<std::string> other = platform::HeldLockRecord(path)) {
      holder = *other;
      return std::nullopt;
    }
    os.clock().Sleep(kPoll);
  }
}

std::optional<platform::ProcessLock> TakeTickTurn(platform::Os& os) {
  return platform::ProcessLock::TryShare(os.HostPath(kInboxTurn));
}

std::optional<platform::ProcessLock> MarkWindowOpen(platform::Os& os) {
  std::string path = os.HostPath(kWindowOpen);
  // Only a search's look at the mark holds the lock whole, and only for a moment.
  for (int attempt = 0; attempt < kMarkAttempts; ++attempt) {
    if (std::optional<platform::ProcessLock> mark = platform::ProcessLock::TryShare(path)) {
      return mark;
    }
    os.clock().Sleep(kPoll);
  }
  return std::nullopt;
}

bool WindowOpen(platform::Os& os) {
  std::string path = os.HostPath(kWindowOpen);
  // A mark is a share of the lock: taking it whole for a moment fails while any window holds one.
  return !platform::ProcessLock::TryTake(path, "").has_value();
}

}  // namespace window
