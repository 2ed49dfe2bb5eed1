/*
 * Renews this engine's heartbeat, then goes over the transport's nodes and brings the databank of
 * each in the cluster nodes folder in line with its heartbeat. MembershipState carries the times
 * from round to round: no node is marked gone while a beat of this engine failed within the last
 * kAliveForNs. The same age limit decides whether an engine lives under the transport's node name.
 */
#include "engine/membership.h"

#include "databank/entries.h"
#include "databank/flags.h"
#include "engine/engine.h"

namespace engine {

bool KeepMembership(Engine& engine, bool force) {
  MembershipState& membership = engine.membership;
  int64_t now = engine.pc.os.WallNanoseconds();
  if (!force && now - membership.last_round_ns < kBeatEveryNs) return false;
  // Set before the beat, so that a Beat that throws is not repeated within kBeatEveryNs unless
  // forced.
  membership.last_round_ns = now;
  try {
    engine.transport.Beat();
  } catch (const std::exception&) {
    membership.beat_failed_ns = now;
    throw;
  }
  std::string folder = Pathbook(engine, "ORVC Cluster Nodes");
  if (folder.empty()) return true;
  bool transport_steady =
      membership.beat_failed_ns == 0 || now - membership.beat_failed_ns > kAliveForNs;
  for (const std::string& node : engine.transport.Nodes()) {
    std::string databank = folder + "\\" + node;
    if (engine.transport.Alive(node, now, kAliveForNs)) {
      membership.last_alive_ns[node] = now;
      databank::EnsureDatabank(engine.pc.db, databank);
      continue;
    }
    // A heartbeat missed once may be one read while a server failed over; a node that was alive
    // is gone once its heartbeat stays away for a round.
    auto seen = membership.last_alive_ns.find(node);
    if (!transport_steady ||
        (seen != membership.last_alive_ns.end() && now - seen->second < kBeatEveryNs)) {
      continue;
    }
    // A databank already marked is passed over, so a lasting absence is written and logged once.
    if (engine.pc.os.IsFile(databank) &&
        databank::Query(engine.pc.db, databank, "INTERNAL FLAG") != "DELETED!") {
      databank::Set(engine.pc.db, databank, "INTERNAL FLAG", "DELETED!");
      LogEngine(engine, "Node [" + node + "] is gone");
    }
  }
  return true;
}

std::optional<Heartbeat> LivingEngineOf(Transport& transport, platform::Clock& clock) {
  return transport.LiveHeartbeat(transport.node(), clock.WallNanoseconds(), kAliveForNs);
}

}  // namespace engine
