// One engine per computer: two would take the same envelopes from the post office and split the
// node's messages, and the one that stopped first would mark the engine not running in STATUS
// while the other still ran. The engine holds the lock of C:\ORV\Engine\Engine.lock for its whole
// life and writes into it its process id and when it started; a second engine, and the tools
// that ask what runs on the computer, read there who holds it.
#pragma once

#include <optional>
#include <string>

#include "platform/os.h"
#include "platform/process_lock.h"

namespace engine {

inline constexpr const char* kEngineLock = "C:\\ORV\\Engine\\Engine.lock";

struct RunningEngine {
  int pid = 0;          // 0: an engine took the lock a moment ago and has not named itself yet
  std::string started;  // mm-dd-yyyy hh:mm:ss
};

// "pid N, started mm-dd-yyyy hh:mm:ss", for a person to read.
std::string Describe(const RunningEngine& engine);

// Makes this process the computer's engine for as long as the lock lives; nothing when another
// engine runs, which `other` then names.
std::optional<platform::ProcessLock> TakeEngineLock(platform::Os& os, RunningEngine& other);

// The engine that runs on this computer now; nothing when none does.
std::optional<RunningEngine> FindRunningEngine(platform::Os& os);

}  // namespace engine
