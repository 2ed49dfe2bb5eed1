// orv cluster-config: writes the configuration of the message servers that carry a cluster
// between hosts, a password file for each node, and a README with the commands that start it all.
#pragma once

#include <string>
#include <vector>

namespace orv_tool {

std::string ClusterConfigUsage();
// Gives the exit status.
int RunClusterConfig(const std::vector<std::string>& args);

}  // namespace orv_tool
