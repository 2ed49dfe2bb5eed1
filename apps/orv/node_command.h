// What runs on this computer, and the way to stop it: status-node tells the engine, the
// registered programs, the cluster and its living nodes; stop ends the engine, which ends the
// programs it started.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace orv_tool {

std::string NodeUsage();
// Gives the exit status.
int RunNodeCommand(const std::string& command, const std::vector<std::string>& args,
                   const std::optional<std::string>& prefix, std::ostream& out);

}  // namespace orv_tool
