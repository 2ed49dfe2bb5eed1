#include "engine/membership.h"

#include "databank/entries.h"
#include "databank/flags.h"
#include "platform/process_info.h"

namespace engine {

bool KeepMembership(Engine& engine, bool force) {
  int64_t now = platform::WallClockNanoseconds();
  if (!force && now - engine.last_membership_ns < kBeatEveryNs) return false;
  engine.last_membership_ns = now;
  engine.transport.Beat();
  std::string folder = Pathbook(engine, "ORVC Cluster Nodes");
  if (folder.empty()) return true;
  for (const std::string& node : engine.transport.Nodes()) {
    std::string databank = folder + "\\" + node;
    if (engine.transport.Alive(node, now, kAliveForNs)) {
      databank::EnsureDatabank(engine.pc.db, databank);
    } else if (engine.pc.os.IsFile(databank) &&
               databank::Query(engine.pc.db, databank, "INTERNAL FLAG") != "DELETED!") {
      databank::Set(engine.pc.db, databank, "INTERNAL FLAG", "DELETED!");
      LogEngine(engine, "Node [" + node + "] is gone");
    }
  }
  return true;
}

std::optional<Heartbeat> LivingEngineOf(Transport& transport) {
  return transport.LiveHeartbeat(transport.node(), platform::WallClockNanoseconds(), kAliveForNs);
}

}  // namespace engine
