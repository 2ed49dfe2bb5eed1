// The commands that make and run a computer of a cluster: init, engine and repair.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "node/computer.h"

namespace orv_tool {

// The program folder a command runs in: the engine and the repair program have their own, and a
// search or a download runs in the search program's.
std::string ProgramFolderOf(const std::string& command);
std::string ClusterUsage();
// What is left of init, engine or repair once its arguments are checked; gives the exit status.
using ClusterCall = std::function<int(node::Computer& pc)>;
ClusterCall PrepareClusterCommand(const std::string& command, const std::vector<std::string>& args);

}  // namespace orv_tool
