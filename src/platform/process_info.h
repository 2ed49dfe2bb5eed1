// Facts of the running process and the wall clock, for names that must be unique across the
// processes of one host.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

int ProcessId();
// Nanoseconds since the epoch, on the clock that file times use.
int64_t WallClockNanoseconds();
// The host path of the running program file.
std::string OwnProgramPath();

}  // namespace platform
