// Facts of the running process, for names that must be unique across the processes of one host.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

int ProcessId();
// The host path of the running program file.
std::string OwnProgramPath();

}  // namespace platform
