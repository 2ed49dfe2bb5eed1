// What the administrator's `orv cluster-setup` does on the servers, and what an engine checks
// before it uses them: the stream and buckets of nats_cluster_shape.h, made or set right by the
// one, found exactly so by the other.
#pragma once

#include <nats/nats.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/transport/nats_cluster_shape.h"
#include "engine/transport/nats_server_config.h"

namespace engine {

// The cluster's stream or a bucket is missing or not of the project's shape: a node cannot go on
// with it, and trying again changes nothing. The message names the store and the field.
class ClusterNotSetUp : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Connects as the administrator and makes each store that is missing, sets right each one that
// differs (made anew when the servers cannot change it in place), and leaves the right ones as
// they are; gives a line for each. Servers still starting or choosing a leader are waited for, up
// to `patience_ms`. Throws std::system_error when they cannot be reached or refuse.
std::vector<std::string> SetUpCluster(const SetupPlan& plan, const std::string& admin_password,
                                      int64_t patience_ms);

// Throws ClusterNotSetUp unless every store is there and of the shape (the limits need only be
// set); a status that may pass (a time-out while a server fails over) is returned for the caller
// to treat as such.
natsStatus CheckClusterShape(jsCtx* js, const std::string& cluster, int replicas);

}  // namespace engine
