// The plan of the message servers that orv cluster-config writes: each server's host and ports,
// an account with a fresh password for each node and the administrator, the copies of the TLS
// files beside the configurations, and what is handed to the servers' user when they run as
// another.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/transport/nats_server_config.h"
#include "platform/file_owners.h"

namespace engine {

// A server checks a node's hash on every connect, so the cost stays low: the password is 128
// random bits, which no number of rounds would make any harder to guess. Many nodes connecting at
// once pay it each; --bcrypt-cost lowers it further (bcrypt's least is 4).
inline constexpr int kBcryptCost = 10;

// What the administrator asked for, checked.
struct ServersRequest {
  std::string folder;  // absolute host path
  std::string cluster;
  int servers = 0;
  std::vector<std::string> nodes;
  std::vector<std::string> hosts;  // one a server
  bool one_host = true;            // every server on the same host
  int port_base = 0;               // none: the ports the kernel finds free
  int bcrypt_cost = kBcryptCost;
  NatsLimits limits;
  std::optional<platform::HostUser> server_user;
  // What the given TLS files hold; none when the servers speak in clear.
  std::optional<NatsServerTls> tls_contents;
};

// The servers' addresses and the accounts; the TLS files are the folder's copies, made apart.
NatsClusterPlan PlanServers(const ServersRequest& request);

// "server1", ... for the server at `index`: its configuration file's name, less ".conf".
std::string ServerName(size_t index);

// The servers' TLS files are copied into the folder, where they can be handed to the servers' user
// without touching the administrator's own, and whence they go to the servers' hosts together
// with the configurations that name them.
NatsServerTls CopyTlsFiles(const ServersRequest& request);

// What the servers read and where they write, handed to their user when they run as another; the
// password files stay the administrator's alone.
void HandToTheServers(const ServersRequest& request, const NatsClusterPlan& plan);

}  // namespace engine
