/*
 * Sets this computer up as a node over message servers or a spool folder. Both ways run their
 * check before SetUpNode, so a node refused there is not set up.
 */
#include "engine/cluster_init.h"

#include <optional>

#include "engine/membership.h"
#include "engine/transport/spool.h"

namespace engine {

std::string Describe(const Heartbeat& living) {
  // With pid 0 the prefix holds a token instead of a path, so the text leaves it out.
  if (living.pid == 0) return "its engine beats from another computer";
  return "its engine runs as process " + std::to_string(living.pid) + " for the computer at " +
         (living.prefix.empty() ? std::string("an unknown prefix") : living.prefix);
}

void InitNatsNode(node::Computer& pc, const NodeSetup& setup, NatsSettings nats) {
  if (nats.user.empty()) nats.user = setup.node;
  CheckSettingsFiles(nats);
  SetUpNode(pc, setup);
  StoreNatsSettings(pc, nats);
}

void InitSpoolNode(node::Computer& pc, const NodeSetup& setup) {
  Spool spool(pc.os, SpoolFolder(pc.os, setup.spool_host), setup.node);
  std::optional<Heartbeat> living = LivingEngineOf(spool, pc.os.clock());
  // Running init again on the computer that owns the name changes nothing that is right.
  if (living && living->prefix != pc.os.prefix().root()) {
    throw NodeNameTaken("the node name " + setup.node + " is taken: " + Describe(*living));
  }
  SetUpNode(pc, setup);
  // Server settings left in place would win, since OpenTransport turns to the spool only when none
  // load.
  if (LoadNatsSettings(pc)) StoreNatsSettings(pc, {});
}

}  // namespace engine
