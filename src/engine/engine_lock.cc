#include "engine/engine_lock.h"

#include <thread>

#include "databank/log_record.h"
#include "platform/process_info.h"

namespace engine {

std::optional<platform::ProcessLock> TakeEngineLock(platform::Os& os,
                                                    status::RunningEngine& other) {
  std::string lock_file = os.HostPath(status::kEngineLock);
  platform::Moment now = os.Now();
  std::string record = "Pid=" + std::to_string(platform::ProcessId()) +
                       "\r\nStarted=" + databank::DateText(now) + " " + databank::TimeText(now) +
                       "\r\n";
  // A tool that asks who runs holds the lock for a moment as well: only a holder that names
  // itself as a running process is an engine that keeps this one from starting.
  for (int look = 1;; ++look) {
    if (std::optional<platform::ProcessLock> lock =
            platform::ProcessLock::TryTake(lock_file, record)) {
      return lock;
    }
    std::optional<std::string> held = platform::HeldLockRecord(lock_file);
    status::RunningEngine holder = held ? status::ParseEngineLockRecord(*held)
                                        : status::RunningEngine{};
    if (status::NamesARunningProcess(holder) || look == status::kEngineLockLooks) {
      other = holder;
      return std::nullopt;
    }
    std::this_thread::sleep_for(status::kBetweenEngineLockLooks);
  }
}

}  // namespace engine
