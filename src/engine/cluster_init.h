// Making this computer a node of a cluster, as orv init does: on message servers, whose settings
// are checked before anything is stored, or in a spool folder, where no other computer's living
// engine may hold the name.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/node_setup.h"
#include "engine/transport/nats_settings.h"
#include "engine/transport/transport.h"
#include "node/computer.h"

namespace engine {

class NodeNameTaken : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the engine that beats for a node runs, as a sentence's end.
std::string Describe(const Heartbeat& living);

// `nats` names the servers; its user is the node's unless given. Throws WrongSettings for files
// that cannot work.
void InitNatsNode(node::Computer& pc, const NodeSetup& setup, NatsSettings nats);
// Throws NodeNameTaken when the engine of another computer beats for the name.
void InitSpoolNode(node::Computer& pc, const NodeSetup& setup);

}  // namespace engine
