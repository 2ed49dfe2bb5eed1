/*
 * Answers status-node and stop for one computer. RunNodeCommand opens the prefix, builds the Os
 * and the Computer, and hands the latter to StatusNode or Stop. Both begin with
 * status::FindRunningEngine, and its result decides what follows. StatusNode joins that with
 * databanks located through the Pathbook and with what the engine noted, so some of its lines may
 * describe the engine's last run. Stop asks the engine's process to end and then polls until no
 * running engine is found.
 */
#include "node_command.h"

#include <chrono>
#include <iostream>
#include <map>
#include <ostream>
#include <thread>

#include "arguments.h"
#include "base/terminal_text.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/connection_note.h"
#include "engine/started_programs.h"
#include "engine/transport/nats_settings.h"
#include "node/computer.h"
#include "platform/child_processes.h"
#include "platform/process_liveness.h"
#include "status/living_nodes.h"
#include "status/registered_programs.h"
#include "status/running_engine.h"

namespace orv_tool {
namespace {

// How long stop waits for the engine to end the programs it started and then itself.
constexpr std::chrono::seconds kStopWait(10);
constexpr std::chrono::milliseconds kLookEvery(50);

const char* const kUsage =
    "usage: orv [--prefix DIR] status-node   (what runs on this computer)\n"
    "       orv [--prefix DIR] stop          (ends the engine and the programs it started)";

std::string Transport(node::Computer& pc) {
  // Message servers take precedence: the spool folder is read only when no NATS settings load, so
  // a computer that has both is shown with its servers.
  if (std::optional<engine::NatsSettings> nats = engine::LoadNatsSettings(pc)) {
    return "message servers " + text::Join(nats->servers, ",") + ", cluster " + nats->cluster;
  }
  std::string spool = databank::Peek(pc.db, databank::kPathbook, "ORVC Spool");
  if (spool.empty()) return "none: this computer belongs to no cluster (orv init makes it a node)";
  return "spool folder " + spool;
}

// Whether the engine reaches its message servers, as it last noted; why it stopped when it
// could not. Empty on a node of a spool cluster.
std::string Connection(node::Computer& pc, bool engine_runs) {
  if (!engine::LoadNatsSettings(pc)) return {};
  std::string noted = engine::NotedConnection(pc.os);
  if (engine_runs) return noted.empty() ? "not connected yet" : noted;
  // Without an engine, a noted failure still explains why it stopped and is kept with a suffix.
  // Another note, such as one of a connection that stood, no longer holds and gives way to the
  // plain sentence below.
  if (noted.starts_with("not connected: ")) return noted + " (when the engine last ran)";
  return "not connected: the engine does not run";
}

// The nodes that the engine last found alive, as it keeps them in the cluster nodes folder.
std::vector<std::string> LivingNodes(node::Computer& pc) {
  std::string folder = databank::Peek(pc.db, databank::kPathbook, "ORVC Cluster Nodes");
  // A folder that is named but not yet made counts as no living nodes, and the report then says
  // "none".
  if (folder.empty() || !pc.os.Exists(folder)) return {};
  return status::LivingNodes(pc.db, folder, pc.os.ListFolder(folder), databank::Peek);
}

platform::Prefix OpenComputer(const std::string& folder) {
  return platform::Prefix::OpenTelling(folder, "orv", std::cerr);
}

// Gives 0 even when no engine runs or the computer is no node, so a script has to read the text
// rather than the exit status.
int StatusNode(node::Computer& pc, std::ostream& out) {
  std::string registry = databank::Peek(pc.db, databank::kPathbook, "STATUS");
  std::string node = registry.empty() ? std::string{} : databank::Peek(pc.db, registry, "Local ID");
  out << "computer: " << pc.os.prefix().root() << '\n';
  out << "node: "
      << (node.empty() ? "none (orv init makes this computer a node)" : text::TerminalText(node))
      << '\n';
  // Looked up once and used for every line below, so that the report agrees with itself if the
  // engine starts or ends meanwhile.
  std::optional<status::RunningEngine> running = status::FindRunningEngine(pc.os);
  std::vector<status::RegisteredProgram> programs;
  if (!registry.empty()) programs = status::RegisteredPrograms(pc.db, registry);
  if (running) {
    out << "engine: running, " << status::Describe(*running) << '\n';
  } else {
    // STATUS can still call the engine running after it has ended. One such entry is enough, hence
    // the |= over the whole list.
    bool said_running = false;
    for (const status::RegisteredProgram& program : programs) {
      said_running |= text::EqualsIgnoreCase(program.name, "Engine") && program.running;
    }
    out << "engine: not running"
        << (said_running ? " (STATUS says it runs: it ended without being stopped)" : "") << '\n';
  }
  // Keyed by pid, so one program may appear several times. Without an engine the map is empty and
  // each program is judged by its registry entry alone.
  std::map<int, std::string> started =
      running ? engine::ProgramsOfEngine(pc.os, running->pid) : std::map<int, std::string>{};
  for (const status::RegisteredProgram& program : programs) {
    if (text::EqualsIgnoreCase(program.name, "Engine")) continue;
    bool shown = false;
    // Each matching process gets its own line: pids 41 and 57 of one program give two lines. A
    // started program whose name is not registered is not listed.
    for (const auto& [pid, app] : started) {
      if (!text::EqualsIgnoreCase(app, program.name)) continue;
      out << text::TerminalText(program.name) << ": running, pid " << pid
          << ", started by the engine\n";
      shown = true;
    }
    if (!shown)
      out << text::TerminalText(program.name) << ": "
          << (program.running ? "running" : "not running") << '\n';
  }
  out << "transport: " << Transport(pc) << '\n';
  if (std::string connection = Connection(pc, running.has_value()); !connection.empty()) {
    out << "connection: " << text::TerminalText(connection) << '\n';
  }
  std::vector<std::string> living = LivingNodes(pc);
  out << (running ? "living nodes: " : "living nodes (when the engine last ran): ")
      << (living.empty() ? std::string("none") : text::TerminalText(text::Join(living, ", ")))
      << '\n';
  return 0;
}

// Finding no engine is a success, so a second stop also gives 0.
int Stop(node::Computer& pc, std::ostream& out) {
  std::optional<status::RunningEngine> running = status::FindRunningEngine(pc.os);
  if (!running) {
    out << "no engine runs on this computer\n";
    return 0;
  }
  // On POSIX a pid of zero or below addresses process groups instead of one process, so it must
  // not reach AskToEnd.
  if (running->pid <= 0) throw Failure("an engine holds this computer but names no process");
  // Taken before the engine is asked to end, because the list is looked up by its pid and is
  // needed once it has gone.
  std::map<int, std::string> started = engine::ProgramsOfEngine(pc.os, running->pid);
  platform::AskToEnd(running->pid);
  auto deadline = std::chrono::steady_clock::now() + kStopWait;
  // The look comes before the deadline check, so an engine that ends during the last pause still
  // counts as stopped.
  while (status::FindRunningEngine(pc.os)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw Failure("the engine (pid " + std::to_string(running->pid) + ") did not stop within " +
                    std::to_string(kStopWait.count()) + " s");
    }
    std::this_thread::sleep_for(kLookEvery);
  }
  out << "stopped the engine (pid " << running->pid << ")\n";
  // A program that outlived the engine is only reported; the exit status stays 0.
  for (const auto& [pid, app] : started) {
    out << (platform::ProcessRuns(pid) ? "still runs: " : "stopped ") << app << " (pid " << pid
        << ")\n";
  }
  return 0;
}

}  // namespace

std::string NodeUsage() { return kUsage; }

// Any command other than "stop" gives the status report. Arguments are refused before the prefix
// is opened, so a mistyped call does not make a missing prefix.
int RunNodeCommand(const std::string& command, const std::vector<std::string>& args,
                   const std::optional<std::string>& prefix, std::ostream& out) {
  if (!args.empty()) throw UsageError(command + " takes no arguments", kUsage);
  platform::Environment environment = platform::Environment::Process();
  platform::SystemClock clock;
  platform::Os os(OpenComputer(platform::Prefix::ChooseDir(prefix, environment)), "C:\\ORV\\Orv",
                  clock, environment);
  node::Computer pc(os);
  return command == "stop" ? Stop(pc, out) : StatusNode(pc, out);
}

}  // namespace orv_tool
