// What the administrator's `orv cluster-setup` does on the servers, and what an engine checks
// before it uses them: the nodes' streams and consumers and the buckets of nats_cluster_shape.h,
// made or set right by the one, found so by the other.
#pragma once

#include <nats/nats.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/transport/nats_cluster_shape.h"
#include "engine/transport/nats_server_config.h"

namespace engine {

// A node's stream or consumer, or a bucket, is missing or not of the project's shape: a node cannot
// go on with it, and trying again changes nothing. The message names the store and the field.
class ClusterNotSetUp : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Connects as the administrator and makes each store and consumer that is missing, sets right
// each one that differs (made anew when the servers cannot change it in place), and leaves the
// right ones as they are; gives a line for each. Servers still starting or choosing a leader are
// waited for, up to `patience_ms`. Throws std::system_error when they cannot be reached or refuse.
std::vector<std::string> SetUpCluster(const SetupPlan& plan, const std::string& admin_password,
                                      int64_t patience_ms);

// Throws ClusterNotSetUp unless the node's stream and consumer and the buckets are there and of
// the shape (the limits need only be set), and gives the limits of the node's stream; a status
// that may pass (a time-out while a server fails over) is returned for the caller to treat as
// such.
natsStatus CheckNodeStores(jsCtx* js, const std::string& cluster, const std::string& node,
                           int replicas, NatsLimits& limits);

}  // namespace engine
