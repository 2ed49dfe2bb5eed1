// orv share: the files this computer shares for Nimbo, from a terminal: adding files and whole
// folders, removing them, listing them, and looking at them again.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "arguments.h"

namespace orv_tool {

std::string ShareUsage();
// Checks the arguments after "share". The call gives the exit status: 1 when some of what was
// asked could not be done (each said on `err`).
Call PrepareShare(const std::vector<std::string>& args);

}  // namespace orv_tool
