// The configuration of the message servers that carry one cluster between hosts: servers routed
// to each other with JetStream on, one user a node whose permissions let it publish only as
// itself, take only from its own consumer, write only its own keys, and read only the answers
// meant for it, and the administrator's user, the only one that makes the streams, their
// consumers and the buckets
// (nats_cluster_shape.h). Nodes use them; none can make, change or remove them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/transport/nats_cluster_shape.h"

namespace engine {

struct NatsServerAddress {
  std::string host;
  int client_port = 0;
  int cluster_port = 0;
};

// The files of the servers' TLS, absolute host paths; all empty when the servers speak in clear.
// One certificate serves every server, so it names every server's host in its subjectAltName, and
// it is used both ways between servers: a route checks the other's against the authority.
struct NatsServerTls {
  std::string cert;
  std::string key;
  std::string ca;
  bool on() const { return !cert.empty(); }
};

struct NatsNodeAccount {
  std::string node;
  std::string password;       // in clear: for the node's own file, never a server's
  std::string password_hash;  // bcrypt, which the servers check a connecting node against
};

struct NatsClusterPlan {
  std::string cluster;
  std::vector<NatsServerAddress> servers;
  std::vector<NatsNodeAccount> nodes;
  NatsNodeAccount admin;  // its node is the administrator's user name
  NatsLimits limits;
  std::string route_password;  // the servers' password among themselves
  std::string store_root;      // server K keeps its JetStream files in store_root/serverK
  NatsServerTls tls;
};

// The text of serverK.conf for the server at `index` (K = index + 1).
std::string ServerConfig(const NatsClusterPlan& plan, size_t index);
// Every server's client URL, comma-separated, as a node connects with them.
std::string ClientUrls(const NatsClusterPlan& plan);
// As many copies of each message as there are servers, up to three.
int Replicas(size_t servers);

// What orv cluster-setup needs of the plan, as the lines of a small file beside the servers'
// configurations: the cluster's name, the servers' URLs, the nodes, the limits, and the TLS
// authority that the servers' certificate is checked against, when they speak TLS.
std::string SetupFacts(const NatsClusterPlan& plan);
struct SetupPlan {
  std::string cluster;
  std::vector<std::string> servers;
  std::vector<std::string> nodes;
  NatsLimits limits;
  std::string tls_ca;  // empty: the servers speak in clear
};
// Throws std::invalid_argument naming what is missing or wrong.
SetupPlan ParseSetupFacts(const std::string& text);

// What a node may publish and subscribe to.
std::vector<std::string> PublishAllowed(const std::string& cluster, const std::string& node);
std::vector<std::string> SubscribeAllowed(const std::string& node);

}  // namespace engine
