// Membership: every engine shows that it lives by a heartbeat carried by the transport, and keeps
// its node's cluster nodes folder listing the living nodes (INTERNAL FLAG = EXISTS!); a node whose
// heartbeat stopped is marked DELETED!.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/transport/transport.h"
#include "platform/clock.h"

namespace engine {

struct Engine;

// How often the heartbeat is renewed, and how old it may be for its node to count as living.
inline constexpr int64_t kBeatEveryNs = 1000000000;
inline constexpr int64_t kAliveForNs = 5000000000;

// Runs at most once every kBeatEveryNs unless forced; gives whether it ran.
// What membership keeps between its rounds.
struct MembershipState {
  int64_t last_round_ns = 0;
  // When this engine last failed to renew its heartbeat: while the transport fails over, the
  // other nodes fail to renew theirs too, and a missing heartbeat proves nothing.
  int64_t beat_failed_ns = 0;
  // When each node's heartbeat was last seen.
  std::map<std::string, int64_t> last_alive_ns;
};

bool KeepMembership(Engine& engine, bool force = false);

// The heartbeat of an engine that lives under the transport's node name. A second engine of one
// name would split the node's messages with it, so none is started (nor another computer made)
// then.
std::optional<Heartbeat> LivingEngineOf(Transport& transport, platform::Clock& clock);

}  // namespace engine
