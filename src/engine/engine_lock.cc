#include "engine/engine_lock.h"

#include <charconv>
#include <thread>

#include "base/text.h"
#include "databank/log_record.h"
#include "platform/process_info.h"
#include "platform/process_liveness.h"

namespace engine {
namespace {

// An engine names itself in the lock file a moment after it took the lock; a reader that comes
// in between looks again, this often and this far apart.
constexpr int kLooks = 100;
constexpr std::chrono::milliseconds kBetweenLooks(10);

RunningEngine Parse(const std::string& record) {
  RunningEngine engine;
  for (std::string line : text::Split(record, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = text::Upper(text::Trim(line.substr(0, equals)));
    std::string value(text::Trim(line.substr(equals + 1)));
    if (key == "PID") {
      std::from_chars(value.data(), value.data() + value.size(), engine.pid);
    } else if (key == "STARTED") {
      engine.started = value;
    }
  }
  return engine;
}

bool NamesARunningProcess(const RunningEngine& engine) {
  return engine.pid > 0 && platform::ProcessRuns(engine.pid);
}

}  // namespace

std::string Describe(const RunningEngine& engine) {
  std::string pid = engine.pid > 0 ? std::to_string(engine.pid) : std::string("unknown");
  return "pid " + pid + ", started " +
         (engine.started.empty() ? "at an unknown time" : engine.started);
}

std::optional<platform::ProcessLock> TakeEngineLock(platform::Os& os, RunningEngine& other) {
  std::string lock_file = os.HostPath(kEngineLock);
  platform::Moment now = os.Now();
  std::string record = "Pid=" + std::to_string(platform::ProcessId()) +
                       "\r\nStarted=" + databank::DateText(now) + " " + databank::TimeText(now) +
                       "\r\n";
  // A tool that asks who runs holds the lock for a moment as well: only a holder that names
  // itself as a running process is an engine that keeps this one from starting.
  for (int look = 1;; ++look) {
    if (std::optional<platform::ProcessLock> lock =
            platform::ProcessLock::TryTake(lock_file, record)) {
      return lock;
    }
    std::optional<std::string> held = platform::HeldLockRecord(lock_file);
    RunningEngine holder = held ? Parse(*held) : RunningEngine{};
    if (NamesARunningProcess(holder) || look == kLooks) {
      other = holder;
      return std::nullopt;
    }
    std::this_thread::sleep_for(kBetweenLooks);
  }
}

std::optional<RunningEngine> FindRunningEngine(platform::Os& os) {
  std::string lock_file = os.HostPath(kEngineLock);
  for (int look = 1;; ++look) {
    std::optional<std::string> held = platform::HeldLockRecord(lock_file);
    if (!held) return std::nullopt;
    RunningEngine engine = Parse(*held);
    if (NamesARunningProcess(engine) || look == kLooks) return engine;
    std::this_thread::sleep_for(kBetweenLooks);
  }
}

}  // namespace engine
