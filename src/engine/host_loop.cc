#include "engine/host_loop.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/engine.h"
#include "engine/engine_lock.h"
#include "engine/inbox_delivery.h"
#include "engine/membership.h"
#include "engine/started_programs.h"
#include "engine/transfer_trim.h"
#include "engine/transport/nats_cluster_setup.h"
#include "platform/child_processes.h"
#include "platform/folder_watch.h"
#include "platform/stop_signals.h"
#include "status/registry.h"

namespace engine {
namespace {

// The first rest of an engine that found nothing to do.
constexpr std::chrono::milliseconds kFirstRest(2);

}  // namespace

int RunEngine(node::Computer& pc, const TellWaiting& tell_waiting) {
  // Before anything else: a second engine of this computer leaves everything as it found it.
  status::RunningEngine other;
  std::optional<platform::ProcessLock> lock = TakeEngineLock(pc.os, other);
  if (!lock)
    throw CannotRun("an engine already runs on this computer (" + status::Describe(other) + ")");
  platform::AdoptOrphanedDescendants();
  pc.os.EndStartedProgramsWithThisProcess();
  std::string node =
      databank::Query(pc.db, databank::Query(pc.db, databank::kPathbook, "STATUS"), "Local ID");
  if (node.empty()) throw CannotRun("this computer belongs to no cluster yet (run orv init first)");
  std::unique_ptr<Transport> transport = JoinClusterPatiently(pc, node, tell_waiting);
  if (!transport) return 0;
  Engine e(pc, *transport);
  pc.db.WriteCachesOff = true;
  status::RegisterApplication(pc.status, "Engine");
  LogEngine(e, "Engine of [" + node + "] started");
  SettleInterruptedAppends(e);
  SettleProgramsOfAnEndedEngine(e);
  TrimTransfersWhenDue(e);
  try {
    KeepMembership(e, true);
  } catch (const std::system_error& error) {
    // Every round tries again.
    LogEngine(e, std::string("Membership: ") + error.what());
  }
  // A stop is noticed between rounds: what a round took from a queue, it carries. An idle engine
  // rests until a work source changes; the rest's time-out doubles while nothing happens.
  platform::FolderWatch watch;
  if (std::optional<int> arrivals = transport->ArrivalDescriptor()) watch.AlsoWakeOn(*arrivals);
  std::chrono::milliseconds rest(0);
  try {
    while (!platform::StopRequested()) {
      watch.WaitOn(WorkSources(e));
      if (Step(e) || watch.Rest(rest)) {
        rest = std::chrono::milliseconds(0);
      } else {
        rest = std::clamp(2 * rest, kFirstRest, LongestRest(e));
      }
    }
  } catch (const ClusterNotSetUp& error) {
    // Found so after a reconnect: nothing more goes through the stores.
    status::UnregisterApplication(pc.status, "Engine");
    StopForGood(pc, error.what());
  }
  Leave(e);
  status::UnregisterApplication(pc.status, "Engine");
  return 0;
}

}  // namespace engine
