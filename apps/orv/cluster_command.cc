#include "cluster_command.h"

#include <chrono>
#include <thread>

#include "arguments.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/engine.h"
#include "engine/membership.h"
#include "engine/node_setup.h"
#include "engine/repair.h"
#include "engine/spool.h"
#include "node/computer.h"
#include "platform/process_info.h"
#include "platform/stop_signals.h"
#include "status/registry.h"

namespace orv_tool {
namespace {

std::string Describe(const engine::Heartbeat& living) {
  return "its engine runs as process " + std::to_string(living.pid) + " for the computer at " +
         (living.prefix.empty() ? std::string("an unknown prefix") : living.prefix);
}

int Init(std::vector<std::string> args, node::Computer& pc) {
  const std::string usage = "usage: orv [--prefix DIR] init --node NAME --cluster SPOOL";
  engine::NodeSetup setup;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--node" && i + 1 < args.size()) {
      setup.node = args[++i];
    } else if (args[i] == "--cluster" && i + 1 < args.size()) {
      setup.spool_host = args[++i];
    } else {
      throw UsageError("unexpected argument '" + args[i] + "'", usage);
    }
  }
  if (setup.node.empty() || setup.spool_host.empty()) {
    throw UsageError("init needs --node and --cluster", usage);
  }
  if (setup.node.find_first_not_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") !=
      std::string::npos) {
    throw UsageError("a node name holds only letters, digits, '-' and '_'", usage);
  }
  engine::Spool spool(pc.os, engine::SpoolFolder(pc.os, setup.spool_host), setup.node);
  std::optional<engine::Heartbeat> living = engine::LivingEngineOf(spool);
  // Running init again on the computer that owns the name changes nothing that is right.
  if (living && living->prefix != pc.os.prefix().root()) {
    throw Failure("the node name " + setup.node + " is taken: " + Describe(*living));
  }
  setup.orv_binary = platform::OwnProgramPath();
  setup.nimbo_binary = setup.orv_binary.substr(0, setup.orv_binary.find_last_of('/') + 1) + "nimbo";
  engine::SetUpNode(pc, setup);
  return 0;
}

int RunEngine(node::Computer& pc) {
  std::string spool_folder = databank::Query(pc.db, databank::kPathbook, "ORVC Spool");
  std::string node =
      databank::Query(pc.db, databank::Query(pc.db, databank::kPathbook, "STATUS"), "Local ID");
  if (spool_folder.empty() || node.empty()) {
    throw Failure("this computer belongs to no cluster yet (run orv init first)");
  }
  engine::Spool spool(pc.os, spool_folder, node);
  if (std::optional<engine::Heartbeat> living = engine::LivingEngineOf(spool)) {
    throw Failure("the node " + node + " is alive in the cluster already: " + Describe(*living));
  }
  spool.Join();
  engine::Engine e(pc, spool);
  pc.db.WriteCachesOff = true;
  status::RegisterApplication(pc.status, "Engine");
  engine::LogEngine(e, "Engine of [" + node + "] started");
  engine::KeepMembership(e, true);
  // A stop is noticed between rounds: what a round took from a queue, it carries.
  while (!platform::StopRequested()) {
    if (!engine::Step(e)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
  return "C:\\ORV\\Orv";
}

std::string ClusterUsage() {
  return "usage: orv [--prefix DIR] init --node NAME --cluster SPOOL\n"
         "       orv [--prefix DIR] engine          (runs until SIGTERM or SIGINT)\n"
         "       orv [--prefix DIR] repair";
}

int RunClusterCommand(const std::string& command, std::vector<std::string> args, platform::Os& os) {
  node::Computer pc(os);
  if (command == "init") return Init(std::move(args), pc);
  if (!args.empty()) throw UsageError(command + " takes no arguments", ClusterUsage());
  if (command == "engine") return RunEngine(pc);
  engine::RepairStatus(pc);
  return 0;
}

}  // namespace orv_tool
