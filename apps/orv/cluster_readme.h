// The README.txt that orv cluster-config writes beside the servers' configurations: for each
// server the commands that put it on its host and start it, the administrator's set-up, and for
// each node the commands that make a computer a node and start its engine. It names the password
// files, never what they hold.
#pragma once

#include <string>

#include "engine/transport/nats_server_config.h"

namespace orv_tool {

// Where the orv-nats@ unit reads the configuration of its instance (a server's name, "server1").
inline constexpr const char* kUnitConfigFolder = "/etc/orv/nats";

struct ClusterFolder {
  std::string path;
  std::string server_user;  // empty: the servers run as the one who wrote the folder
};

// The file of a node's password (or the administrator's, named by its user) in the folder.
std::string PasswordFile(const ClusterFolder& folder, const std::string& user);

std::string ClusterReadme(const ClusterFolder& folder, const engine::NatsClusterPlan& plan);

}  // namespace orv_tool
