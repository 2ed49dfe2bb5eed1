// The engine as a process runs it: it takes the computer's engine lock, joins the cluster, settles
// what an ended engine left, and runs rounds until a stop is asked for.
#pragma once

#include "engine/cluster_join.h"
#include "node/computer.h"

namespace engine {

// Throws CannotRun when another engine runs or the computer belongs to no cluster; gives the exit
// status.
int RunEngine(node::Computer& pc, const TellWaiting& tell_waiting);

}  // namespace engine
