#include "engine/started_programs.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"
#include "engine/engine.h"
#include "platform/child_processes.h"
#include "platform/process_info.h"
#include "platform/process_liveness.h"
#include "status/registry.h"

namespace engine {
namespace {

void WriteDown(Engine& engine) {
  std::string record;
  for (const auto& [pid, app] : engine.started_programs.running) {
    record += std::to_string(pid) + "=" + app + "\r\n";
  }
  try {
    engine.pc.os.ReplaceFile(kStartedPrograms, record);
  } catch (const platform::FileError& e) {
    // The engine still knows its programs and ends them; only the tools cannot tell which is which.
    LogEngine(engine, std::string("Writing down the started programs: ") + e.what());
  }
}

std::string Program(int pid, const std::string& app) {
  return "[" + app + "] (process " + std::to_string(pid) + ")";
}

// What an engine wrote down, by process id; lines that name no process are passed over.
std::map<int, std::string> ReadDown(platform::Os& os) {
  std::map<int, std::string> programs;
  if (!os.IsFile(kStartedPrograms)) return programs;
  for (std::string line : text::Split(os.ReadAll(kStartedPrograms), '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    int pid = 0;
    if (equals == std::string::npos ||
        std::from_chars(line.data(), line.data() + equals, pid).ptr != line.data() + equals) {
      continue;
    }
    programs[pid] = line.substr(equals + 1);
  }
  return programs;
}

}  // namespace

bool StartRegisteredProgram(Engine& engine, const std::string& app, int window_state) {
  // A program marks itself running in the registry only once it is up: until then the process
  // this engine started for it is what tells that it runs, and a second "Open:" close behind the
  // first starts nothing.
  for (const auto& [pid, started] : engine.started_programs.running) {
    if (text::EqualsIgnoreCase(started, app) && platform::ProcessRuns(pid)) {
      LogEngine(engine, "Not starting [" + app + "] again: " + Program(pid, started) +
                            ", started by this engine, runs");
      return true;
    }
  }
  const int self = platform::ProcessId();
  std::vector<int> before = platform::ChildrenOf(self);
  if (!status::RunApplication(engine.pc.status, app, window_state)) return false;
  // The program is a child of this process by now.
  for (int pid : platform::ChildrenOf(self)) {
    if (std::binary_search(before.begin(), before.end(), pid)) continue;
    engine.started_programs.running[pid] = app;
    LogEngine(engine, "Started " + Program(pid, app));
  }
  WriteDown(engine);
  return true;
}

void SettleProgramsOfAnEndedEngine(Engine& engine) {
  // A stopped engine leaves no record; one that runs holds this computer's engine lock.
  try {
    for (const auto& [pid, app] : ReadDown(engine.pc.os)) {
      // One that still runs marks itself not running when it ends. (A process that took the id
      // since keeps the registry as it was.)
      if (platform::ProcessRuns(pid)) continue;
      LogEngine(engine,
                "Program " + Program(pid, app) + " of an engine that did not stop has ended");
      status::UnregisterApplication(engine.pc.status, app);
    }
    // Settled once: what a later engine finds is its own predecessor's.
    if (engine.pc.os.IsFile(kStartedPrograms)) engine.pc.os.Remove(kStartedPrograms);
  } catch (const std::system_error& e) {
    LogEngine(engine, std::string("Settling the programs of the engine before: ") + e.what());
  }
}

void ReapEndedPrograms(Engine& engine) {
  std::map<int, std::string>& running = engine.started_programs.running;
  bool ours = false;
  for (int pid : platform::ReapEndedChildren()) {
    auto it = running.find(pid);
    if (it == running.end()) continue;
    LogEngine(engine, "Program " + Program(pid, it->second) + " ended");
    running.erase(it);
    ours = true;
  }
  if (ours) WriteDown(engine);
}

void EndStartedPrograms(Engine& engine) {
  std::map<int, std::string>& running = engine.started_programs.running;
  std::vector<int> killed = platform::EndChildren(kProgramsGrace);
  for (const auto& [pid, app] : running) {
    if (std::find(killed.begin(), killed.end(), pid) == killed.end()) {
      LogEngine(engine, "Program " + Program(pid, app) + " ended");
    }
  }
  for (int pid : killed) {
    auto it = running.find(pid);
    std::string app = it == running.end() ? "a program they left" : it->second;
    LogEngine(engine, "Killed " + Program(pid, app) + ", which did not end within " +
                          std::to_string(kProgramsGrace.count()) + " s");
    if (it != running.end()) status::UnregisterApplication(engine.pc.status, app);
  }
  running.clear();
  if (engine.pc.os.IsFile(kStartedPrograms)) engine.pc.os.Remove(kStartedPrograms);
}

std::map<int, std::string> ProgramsOfEngine(platform::Os& os, int engine_pid) {
  std::map<int, std::string> programs;
  if (engine_pid <= 0) return programs;
  for (const auto& [pid, app] : ReadDown(os)) {
    if (platform::ParentOf(pid) == engine_pid) programs[pid] = app;
  }
  return programs;
}

}  // namespace engine
