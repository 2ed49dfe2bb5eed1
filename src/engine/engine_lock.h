// One engine per computer: two would take the same envelopes from the post office and split the
// node's messages, and the one that stopped first would mark the engine not running in STATUS
// while the other still ran. Who holds the lock is read in status/running_engine.h.
#pragma once

#include <optional>

#include "platform/os.h"
#include "platform/process_lock.h"
#include "status/running_engine.h"

namespace engine {

// Makes this process the computer's engine for as long as the lock lives; nothing when another
// engine runs, which `other` then names.
std::optional<platform::ProcessLock> TakeEngineLock(platform::Os& os,
                                                    status::RunningEngine& other);

}  // namespace engine
