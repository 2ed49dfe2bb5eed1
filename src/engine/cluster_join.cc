#include "engine/cluster_join.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>

#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/cluster_init.h"
#include "engine/connection_note.h"
#include "engine/membership.h"
#include "engine/transport/nats_cluster_setup.h"
#include "engine/transport/nats_settings.h"
#include "engine/transport/nats_transport.h"
#include "engine/transport/spool.h"
#include "interface_files/use_log.h"
#include "platform/process_liveness.h"
#include "platform/stop_signals.h"

namespace engine {

namespace {

// The pauses between tries to reach message servers that do not answer: from about half a
// second, doubling up to about five, each jittered so that engines that failed together do not
// come back together.
constexpr double kFirstPauseS = 0.5;
constexpr double kLongestPauseS = 5;
constexpr std::chrono::milliseconds kPauseSlice(100);

// The error's own words, without the words of its code that a person has no use for.
std::string Reason(const std::system_error& error) {
  std::string reason = error.what();
  std::string code = ": " + error.code().message();
  if (reason.ends_with(code)) reason.resize(reason.size() - code.size());
  return reason;
}

// The engine's transport: the message servers when the node was set up for them, else the spool.
std::unique_ptr<Transport> OpenTransport(node::Computer& pc, const std::string& node) {
  if (std::optional<NatsSettings> nats = LoadNatsSettings(pc)) {
    return std::make_unique<NatsTransport>(pc.os, *nats, node, HeartbeatToken(pc.os),
                                           "C:\\ORV\\Engine\\Dead messages");
  }
  std::string spool_folder = databank::Query(pc.db, databank::kPathbook, "ORVC Spool");
  if (spool_folder.empty()) return nullptr;
  return std::make_unique<Spool>(pc.os, spool_folder, node);
}

// Opens the transport and joins the cluster, unless an engine of the node lives already.
std::unique_ptr<Transport> JoinCluster(node::Computer& pc, const std::string& node) {
  std::unique_ptr<Transport> transport = OpenTransport(pc, node);
  if (!transport) throw CannotRun("this computer belongs to no cluster yet (run orv init first)");
  std::optional<Heartbeat> living = LivingEngineOf(*transport, pc.os.clock());
  // A heartbeat that outlived the engine of this very computer does not keep it from starting.
  // Between hosts it names the computer by its token alone; this engine holds the computer's
  // engine lock, so the one that beat it has ended.
  bool ours = living && (living->pid == 0 ? living->prefix == HeartbeatToken(pc.os)
                                          : living->prefix == pc.os.prefix().root());
  bool left_behind = ours && (living->pid == 0 || !platform::ProcessRuns(living->pid));
  if (living && !left_behind) {
    throw CannotRun("the node " + node + " is alive in the cluster already: " + Describe(*living));
  }
  transport->Join();
  return transport;
}

// What keeps the engine from its servers, told where its administrator looks besides the terminal
// or the service's journal: the engine's log and orv status-node.
void TellNotConnected(node::Computer& pc, const std::string& log_line, const std::string& reason) {
  interface_files::WriteLog(pc.files, "Engine_use.log", log_line);
  NoteConnection(pc.os, "not connected: " + reason);
}

}  // namespace

void StopForGood(node::Computer& pc, const std::string& reason) {
  TellNotConnected(pc, "Stopped: " + reason, reason);
  throw CannotRun(reason);
}

std::unique_ptr<Transport> JoinClusterPatiently(node::Computer& pc, const std::string& node,
                                                const TellWaiting& tell_waiting) {
  bool patient = LoadNatsSettings(pc).has_value();
  std::mt19937 random(std::random_device{}());
  std::uniform_real_distribution<double> jitter(0.5, 1.5);
  double pause_s = kFirstPauseS;
  std::string told;
  while (!platform::StopRequested()) {
    try {
      return JoinCluster(pc, node);
    } catch (const WrongSettings& e) {
      StopForGood(pc, e.what());
    } catch (const ClusterNotSetUp& e) {
      StopForGood(pc, e.what());
    } catch (const std::system_error& e) {
      if (!patient) throw;
      std::string reason = Reason(e);
      if (reason != told) {
        std::string line = reason + "; trying again until they answer";
        tell_waiting(line);
        TellNotConnected(pc, line, line);
      }
      told = reason;
    }
    auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(pause_s * jitter(random));
    while (!platform::StopRequested() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(kPauseSlice);
    }
    pause_s = std::min(2 * pause_s, kLongestPauseS);
  }
  return nullptr;
}

}  // namespace engine
