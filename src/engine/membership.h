// Membership: every engine shows that it lives by a heartbeat carried by the transport, and keeps
// its node's cluster nodes folder listing the living nodes (INTERNAL FLAG = EXISTS!); a node whose
// heartbeat stopped is marked DELETED!.
#pragma once

#include <optional>

#include "engine/engine.h"

namespace engine {

// How often the heartbeat is renewed, and how old it may be for its node to count as living.
inline constexpr int64_t kBeatEveryNs = 1000000000;
inline constexpr int64_t kAliveForNs = 5000000000;

// Runs at most once every kBeatEveryNs unless forced; gives whether it ran.
bool KeepMembership(Engine& engine, bool force = false);

// The heartbeat of an engine that lives under the transport's node name. A second engine of one
// name would split the node's messages with it, so none is started (nor another computer made)
// then.
std::optional<Heartbeat> LivingEngineOf(Transport& transport, platform::Clock& clock);

}  // namespace engine
