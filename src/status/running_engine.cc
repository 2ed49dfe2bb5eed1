#include "status/running_engine.h"

#include <charconv>
#include <thread>

#include "base/text.h"
#include "platform/process_liveness.h"
#include "platform/process_lock.h"

namespace status {

RunningEngine ParseEngineLockRecord(const std::string& record) {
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

std::string Describe(const RunningEngine& engine) {
  std::string pid = engine.pid > 0 ? std::to_string(engine.pid) : std::string("unknown");
  return "pid " + pid + ", started " +
         (engine.started.empty() ? "at an unknown time" : engine.started);
}

std::optional<RunningEngine> FindRunningEngine(platform::Os& os) {
  std::string lock_file = os.HostPath(kEngineLock);
  for (int look = 1;; ++look) {
    std::optional<std::string> held = platform::HeldLockRecord(lock_file);
    if (!held) return std::nullopt;
    RunningEngine engine = ParseEngineLockRecord(*held);
    if (NamesARunningProcess(engine) || look == kEngineLockLooks) return engine;
    std::this_thread::sleep_for(kBetweenEngineLockLooks);
  }
}

}  // namespace status
