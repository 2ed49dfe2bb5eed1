#include "cluster_command.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "arguments.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/connection_note.h"
#include "engine/engine.h"
#include "engine/engine_lock.h"
#include "engine/inbox_delivery.h"
#include "engine/membership.h"
#include "engine/node_setup.h"
#include "engine/repair.h"
#include "engine/started_programs.h"
#include "engine/transfer_trim.h"
#include "engine/transport/nats_cluster_setup.h"
#include "engine/transport/nats_names.h"
#include "engine/transport/nats_settings.h"
#include "engine/transport/nats_status.h"
#include "engine/transport/nats_transport.h"
#include "engine/transport/spool.h"
#include "interface_files/use_log.h"
#include "node/computer.h"
#include "platform/child_processes.h"
#include "platform/environment.h"
#include "platform/folder_watch.h"
#include "platform/process_info.h"
#include "platform/process_liveness.h"
#include "platform/stop_signals.h"
#include "status/registry.h"

namespace orv_tool {
namespace {

std::string Describe(const engine::Heartbeat& living) {
  if (living.pid == 0) return "its engine beats from another computer";
  return "its engine runs as process " + std::to_string(living.pid) + " for the computer at " +
         (living.prefix.empty() ? std::string("an unknown prefix") : living.prefix);
}

const char* const kInitUsage =
    "usage: orv [--prefix DIR] init --node NAME --cluster SPOOL\n"
    "       orv [--prefix DIR] init --node NAME --nats URL[,URL...] --cluster-name NAME\n"
    "                          [--user NAME] [--password-file FILE | --creds FILE]\n"
    "                          [--tls-ca FILE --tls-cert FILE --tls-key FILE]";

// What init was asked to make: a node on a spool folder, or on message servers.
struct InitRequest {
  engine::NodeSetup setup;
  engine::NatsSettings nats;
  std::string servers;
};

InitRequest ParseInit(const std::vector<std::string>& args) {
  InitRequest request;
  engine::NodeSetup& setup = request.setup;
  engine::NatsSettings& nats = request.nats;
  std::string& servers = request.servers;
  // The files are named as host paths, which stay right whatever folder the engine starts in.
  std::map<std::string, std::string*> files = {{"--password-file", &nats.password_file},
                                               {"--creds", &nats.creds_file},
                                               {"--tls-ca", &nats.tls_ca},
                                               {"--tls-cert", &nats.tls_cert},
                                               {"--tls-key", &nats.tls_key}};
  for (size_t i = 0; i < args.size(); ++i) {
    bool has_value = i + 1 < args.size();
    if (args[i] == "--node" && has_value) {
      setup.node = args[++i];
    } else if (args[i] == "--cluster" && has_value) {
      setup.spool_host = args[++i];
    } else if (args[i] == "--nats" && has_value) {
      servers = args[++i];
    } else if (args[i] == "--cluster-name" && has_value) {
      nats.cluster = args[++i];
    } else if (args[i] == "--user" && has_value) {
      nats.user = args[++i];
    } else if (files.contains(args[i]) && has_value) {
      *files[args[i]] = platform::AbsoluteHostPath(args[i + 1]);
      ++i;
    } else {
      throw UsageError("unexpected argument '" + args[i] + "'", kInitUsage);
    }
  }
  if (setup.node.empty() || setup.spool_host.empty() == servers.empty()) {
    throw UsageError("init needs --node and either --cluster or --nats", kInitUsage);
  }
  if (!engine::nats_names::ValidToken(setup.node)) {
    throw UsageError("a node name holds only letters, digits, '-' and '_'", kInitUsage);
  }
  if (!servers.empty() && !engine::nats_names::ValidToken(nats.cluster)) {
    throw UsageError("--nats needs --cluster-name: letters, digits, '-' and '_'", kInitUsage);
  }
  return request;
}

// What init made, and what comes next, for the person who ran it.
void ReportNode(node::Computer& pc, const engine::NodeSetup& setup, const std::string& transport) {
  std::cout << "made " << setup.node << " a node of the cluster " << transport << "\n"
            << "  its folders in " << pc.os.prefix().root() << "/drive_c"
            << ": C:\\ORV\\Engine (the engine: post office, transfers, logs), C:\\ORV\\Nimbo "
               "(the window), C:\\Downloads\n"
            << "next: orv --prefix " << pc.os.prefix().root()
            << " engine, and share files with orv share add PATH\n";
}

int Init(InitRequest request, node::Computer& pc) {
  engine::NodeSetup& setup = request.setup;
  engine::NatsSettings& nats = request.nats;
  const std::string& servers = request.servers;
  engine::ChooseProgramsBeside(setup, platform::OwnProgramPath(),
                               platform::Environment::Process().Get("PATH"));
  if (!servers.empty()) {
    if (nats.user.empty()) nats.user = setup.node;
    try {
      engine::CheckSettingsFiles(nats);
    } catch (const engine::WrongSettings& e) {
      throw Failure(e.what());
    }
    nats.servers = text::Split(servers, ',');
    engine::SetUpNode(pc, setup);
    engine::StoreNatsSettings(pc, nats);
    ReportNode(pc, setup, "on the message servers " + servers + " (" + nats.cluster + ")");
    return 0;
  }
  engine::Spool spool(pc.os, engine::SpoolFolder(pc.os, setup.spool_host), setup.node);
  std::optional<engine::Heartbeat> living = engine::LivingEngineOf(spool, pc.os.clock());
  // Running init again on the computer that owns the name changes nothing that is right.
  if (living && living->prefix != pc.os.prefix().root()) {
    throw Failure("the node name " + setup.node + " is taken: " + Describe(*living));
  }
  engine::SetUpNode(pc, setup);
  if (engine::LoadNatsSettings(pc)) engine::StoreNatsSettings(pc, {});
  ReportNode(pc, setup, "in the spool folder " + setup.spool_host);
  return 0;
}

// The pauses between tries to reach message servers that do not answer: from about half a
// second, doubling up to about five, each jittered so that engines that failed together do not
// come back together.
constexpr double kFirstPauseS = 0.5;
constexpr double kLongestPauseS = 5;
constexpr std::chrono::milliseconds kPauseSlice(100);
// The first rest of an engine that found nothing to do.
constexpr std::chrono::milliseconds kFirstRest(2);

// The engine's transport: the message servers when the node was set up for them, else the spool.
std::unique_ptr<engine::Transport> OpenTransport(node::Computer& pc, const std::string& node) {
  if (std::optional<engine::NatsSettings> nats = engine::LoadNatsSettings(pc)) {
    return std::make_unique<engine::NatsTransport>(
        pc.os, *nats, node, engine::HeartbeatToken(pc.os), "C:\\ORV\\Engine\\Dead messages");
  }
  std::string spool_folder = databank::Query(pc.db, databank::kPathbook, "ORVC Spool");
  if (spool_folder.empty()) return nullptr;
  return std::make_unique<engine::Spool>(pc.os, spool_folder, node);
}

// Opens the transport and joins the cluster, unless an engine of the node lives already.
std::unique_ptr<engine::Transport> JoinCluster(node::Computer& pc, const std::string& node) {
  std::unique_ptr<engine::Transport> transport = OpenTransport(pc, node);
  if (!transport) throw Failure("this computer belongs to no cluster yet (run orv init first)");
  std::optional<engine::Heartbeat> living = engine::LivingEngineOf(*transport, pc.os.clock());
  // A heartbeat that outlived the engine of this very computer does not keep it from starting.
  // Between hosts it names the computer by its token alone; this engine holds the computer's
  // engine lock, so the one that beat it has ended.
  bool ours = living && (living->pid == 0 ? living->prefix == engine::HeartbeatToken(pc.os)
                                          : living->prefix == pc.os.prefix().root());
  bool left_behind = ours && (living->pid == 0 || !platform::ProcessRuns(living->pid));
  if (living && !left_behind) {
    throw Failure("the node " + node + " is alive in the cluster already: " + Describe(*living));
  }
  transport->Join();
  return transport;
}

// What keeps the engine from its servers, told where its administrator looks besides the terminal
// or the service's journal: the engine's log and orv status-node.
void TellNotConnected(node::Computer& pc, const std::string& log_line, const std::string& reason) {
  interface_files::WriteLog(pc.files, "Engine_use.log", log_line);
  engine::NoteConnection(pc.os, "not connected: " + reason);
}

// Settings that cannot work, or stores that are not the project's: the engine ends at once.
[[noreturn]] void StopForGood(node::Computer& pc, const std::string& reason) {
  TellNotConnected(pc, "Stopped: " + reason, reason);
  throw Failure(reason);
}

// The error's own words, without the words of its code that a person has no use for.
std::string Reason(const std::system_error& error) {
  std::string reason = error.what();
  std::string code = ": " + error.code().message();
  if (reason.ends_with(code)) reason.resize(reason.size() - code.size());
  return reason;
}

// Joins the cluster; null when a stop was asked for first. Message servers that do not answer are
// waited for, however long (they may be starting, or choosing their leaders), and the wait is told
// once; settings that cannot work end the engine at once, with what to set right.
std::unique_ptr<engine::Transport> JoinClusterPatiently(node::Computer& pc,
                                                        const std::string& node) {
  bool patient = engine::LoadNatsSettings(pc).has_value();
  std::mt19937 random(std::random_device{}());
  std::uniform_real_distribution<double> jitter(0.5, 1.5);
  double pause_s = kFirstPauseS;
  std::string told;
  while (!platform::StopRequested()) {
    try {
      return JoinCluster(pc, node);
    } catch (const engine::WrongSettings& e) {
      StopForGood(pc, e.what());
    } catch (const engine::ClusterNotSetUp& e) {
      StopForGood(pc, e.what());
    } catch (const std::system_error& e) {
      if (!patient) throw;
      std::string reason = Reason(e);
      if (reason != told) {
        std::string line = reason + "; trying again until they answer";
        std::cerr << "orv: " << line << "\n";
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

int RunEngine(node::Computer& pc) {
  // Before anything else: a second engine of this computer leaves everything as it found it.
  status::RunningEngine other;
  std::optional<platform::ProcessLock> lock = engine::TakeEngineLock(pc.os, other);
  if (!lock)
    throw Failure("an engine already runs on this computer (" + status::Describe(other) + ")");
  platform::AdoptOrphanedDescendants();
  pc.os.EndStartedProgramsWithThisProcess();
  std::string node =
      databank::Query(pc.db, databank::Query(pc.db, databank::kPathbook, "STATUS"), "Local ID");
  if (node.empty()) throw Failure("this computer belongs to no cluster yet (run orv init first)");
  std::unique_ptr<engine::Transport> transport = JoinClusterPatiently(pc, node);
  if (!transport) return 0;
  engine::Engine e(pc, *transport);
  pc.db.WriteCachesOff = true;
  status::RegisterApplication(pc.status, "Engine");
  engine::LogEngine(e, "Engine of [" + node + "] started");
  engine::SettleInterruptedAppends(e);
  engine::SettleProgramsOfAnEndedEngine(e);
  engine::TrimTransfersWhenDue(e);
  try {
    engine::KeepMembership(e, true);
  } catch (const std::system_error& error) {
    // Every round tries again.
    engine::LogEngine(e, std::string("Membership: ") + error.what());
  }
  // A stop is noticed between rounds: what a round took from a queue, it carries. An idle engine
  // rests until a work source changes; the rest's time-out doubles while nothing happens.
  platform::FolderWatch watch;
  if (std::optional<int> arrivals = transport->ArrivalDescriptor()) watch.AlsoWakeOn(*arrivals);
  std::chrono::milliseconds rest(0);
  try {
    while (!platform::StopRequested()) {
      watch.WaitOn(engine::WorkSources(e));
      if (engine::Step(e) || watch.Rest(rest)) {
        rest = std::chrono::milliseconds(0);
      } else {
        rest = std::clamp(2 * rest, kFirstRest, engine::LongestRest(e));
      }
    }
  } catch (const engine::ClusterNotSetUp& error) {
    // Found so after a reconnect: nothing more goes through the stores.
    status::UnregisterApplication(pc.status, "Engine");
    StopForGood(pc, error.what());
  }
  engine::Leave(e);
  status::UnregisterApplication(pc.status, "Engine");
  return 0;
}

}  // namespace

bool IsClusterCommand(const std::string& command) {
  return command == "init" || command == "engine" || command == "repair";
}

std::string ProgramFolderOf(const std::string& command) {
  if (command == "engine") return "C:\\ORV\\Engine";
  if (command == "repair") return "C:\\ORV\\Ruzidi";
  // A search or a download from a terminal is the search program's, and finds its files there.
  if (command == "search" || command == "get") return "C:\\ORV\\Nimbo";
  return "C:\\ORV\\Orv";
}

std::string ClusterUsage() {
  return std::string(kInitUsage) +
         "\n       orv [--prefix DIR] engine          (runs until SIGTERM or SIGINT)\n"
         "       orv [--prefix DIR] repair";
}

ClusterCall PrepareClusterCommand(const std::string& command,
                                  const std::vector<std::string>& args) {
  if (command == "init") {
    return [request = ParseInit(args)](node::Computer& pc) { return Init(request, pc); };
  }
  if (!args.empty()) throw UsageError(command + " takes no arguments", ClusterUsage());
  if (command == "engine") return RunEngine;
  return [](node::Computer& pc) {
    engine::RepairStatus(pc);
    return 0;
  };
}

}  // namespace orv_tool
