// Finding the STATUS databank, the registry that the programs of one computer share, and keeping
// its size in check: one that has grown to 30721 bytes or more is handed to the repair program
// "Ruzidi" before start-up goes on.
#pragma once

#include <chrono>

#include "status/status.h"

namespace status {

inline constexpr int64_t kTooBig = 30721;
inline constexpr int64_t kSmallEnough = 51199;
// The repair is waited for this long at the most; start-up then goes on with the databank as it is.
inline constexpr std::chrono::seconds kRepairWaitLimit{300};

void LocateStatusDatabank(Status& status);
// Restarts STATUS.log (with keep_previous the last run survives as STATUS.log.x).
void ResetUseLog(Status& status, bool keep_previous);
// A STATUS.log record, written only while StatusLogging is on.
void LogStatus(Status& status, std::string_view message);

}  // namespace status
