// The commands that make and run a computer of a cluster: init, engine and repair.
#pragma once

#include <string>
#include <vector>

#include "platform/os.h"

namespace orv_tool {

// The program folder a command runs in: the engine and the repair program have their own.
std::string ProgramFolderOf(const std::string& command);
bool IsClusterCommand(const std::string& command);
std::string ClusterUsage();
// Runs init, engine or repair; gives the exit status.
int RunClusterCommand(const std::string& command, std::vector<std::string> args, platform::Os& os);

}  // namespace orv_tool
