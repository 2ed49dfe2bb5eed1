// orv get: downloads a hit of a search (the URL it carries) from a terminal, as the Nimbo
// window's download does, through the message engine of this computer.
#pragma once

#include <string>
#include <vector>

#include "arguments.h"

namespace orv_tool {

std::string GetUsage();
// Checks the arguments after "get". The call gives the exit status: 0 when the file is in place,
// 1 when it is not (the reason said on standard error).
Call PrepareGet(const std::vector<std::string>& args);

}  // namespace orv_tool
