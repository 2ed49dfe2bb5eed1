// orv cluster-config: writes the configuration of the message servers that carry a cluster
// between hosts, a password file for each node and one for the administrator, what orv
// cluster-setup needs to know, and a README with the commands that start it all.
#pragma once

#include <string>
#include <vector>

namespace orv_tool {

// The file of the cluster's name, servers and limits, for orv cluster-setup.
inline constexpr const char* kSetupFactsFile = "cluster.txt";

std::string ClusterConfigUsage();
// Gives the exit status.
int RunClusterConfig(const std::vector<std::string>& args);

}  // namespace orv_tool
