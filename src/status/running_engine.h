// Whether an engine runs on this computer, and which. The engine holds the lock of
// C:\ORV\Engine\Engine.lock for its whole life and writes into it its process id and when it
// started; the window, the terminal front ends and orv read here who holds it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/os.h"

namespace status {

inline constexpr const char* kEngineLock = "C:\\ORV\\Engine\\Engine.lock";

struct RunningEngine {
  int pid = 0;          // 0: an engine took the lock a moment ago and has not named itself yet
  std::string started;  // mm-dd-yyyy hh:mm:ss
};

// "pid N, started mm-dd-yyyy hh:mm:ss", for a person to read.
std::string Describe(const RunningEngine& engine);

// The holder of the lock as its record names it.
RunningEngine ParseEngineLockRecord(const std::string& record);
// Whether the record names a process that runs: a tool that asks who runs holds the lock for a
// moment as well, and names no process.
bool NamesARunningProcess(const RunningEngine& engine);

// An engine names itself in the lock file a moment after it took the lock; a reader that comes
// in between looks again, this often and this far apart.
inline constexpr int kEngineLockLooks = 100;
inline constexpr std::chrono::milliseconds kBetweenEngineLockLooks(10);

// The engine that runs on this computer now; nothing when none does.
std::optional<RunningEngine> FindRunningEngine(platform::Os& os);

}  // namespace status
