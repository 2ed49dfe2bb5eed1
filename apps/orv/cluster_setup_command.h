// orv cluster-setup: the administrator's step between starting the message servers and making
// the nodes. It connects with the administrator's password of the folder that orv cluster-config
// wrote, makes the cluster's stream and buckets with their limits (or sets them right), and says
// what it made.
#pragma once

#include <string>
#include <vector>

namespace orv_tool {

std::string ClusterSetupUsage();
// Gives the exit status.
int RunClusterSetup(const std::vector<std::string>& args);

}  // namespace orv_tool
