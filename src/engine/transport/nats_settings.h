// How a node reaches the message servers of its cluster, kept in C:\Pathbook. A node with no
// servers there meets its cluster in the spool folder instead.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "node/computer.h"

namespace engine {

struct NatsSettings {
  std::vector<std::string> servers;  // nats://host:port
  std::string cluster;
  std::string user;
  std::string password_file;  // host paths; the password itself is never stored
  std::string creds_file;
  std::string tls_ca;
  std::string tls_cert;
  std::string tls_key;
};

void StoreNatsSettings(node::Computer& pc, const NatsSettings& settings);
// What this computer's heartbeats carry between hosts: a random token, made once and kept on the
// computer (C:\ORV\Engine\Heartbeat token), so that its engine knows its own heartbeat after a
// crash, and no other node learns a host path or a process id.
std::string HeartbeatToken(platform::Os& os);
// Nothing for a node of a spool cluster.
std::optional<NatsSettings> LoadNatsSettings(node::Computer& pc);

}  // namespace engine
