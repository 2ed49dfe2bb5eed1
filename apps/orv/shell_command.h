// orv shell: one of the engine's control commands from the command line. For a command that
// answers this tool, it waits for the answer in its own inbox and prints it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "arguments.h"

namespace orv_tool {

std::string ShellUsage();
// Checks the arguments after "shell".
Call PrepareShell(const std::vector<std::string>& args);

}  // namespace orv_tool
