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
// Nothing for a node of a spool cluster.
std::optional<NatsSettings> LoadNatsSettings(node::Computer& pc);

}  // namespace engine
