// Two computers' engines with nothing to do: the share of a core each takes while idle, and how
// soon one carries a text that comes after it has rested a while, with the computers meeting in a
// spool folder and on three message servers, side by side in the same run. The argument is the
// seconds of idleness measured (30 by default).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cluster_transports.h"
#include "support/host_files.h"
#include "support/process.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kNodes = {"PC1", "PC2"};

struct Figures {
  double core_percent = 0;  // the engines' average
  double carry_ms = 0;      // from the text's entry in the post office to its dead letter
};

// User and system time of a process so far, in seconds.
double CpuSeconds(int pid) {
  std::string stat = testing_support::ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
  // The fields after the command name, which is in parentheses and may hold blanks.
  const char* fields = stat.c_str() + stat.rfind(')') + 2;
  unsigned long long user = 0, system = 0;
  std::sscanf(fields, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system);
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<Figures> MeasureIdle(const std::string& root, int seconds,
                                   const cluster_bench::TransportArguments& transport) {
  for (const std::string& node : kNodes) cluster_bench::InitNode(root, node, transport);
  std::vector<testing_support::BackgroundProcess> engines;
  for (const std::string& node : kNodes) {
    engines.emplace_back(
        std::vector<std::string>{ORV_BINARY, "--prefix", root + "/" + node, "engine"});
  }
  if (!cluster_bench::WaitUntilPc1Sees(root, kNodes)) return std::nullopt;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the start's own work is done

  Figures figures;
  std::vector<double> before;
  for (const auto& engine : engines) before.push_back(CpuSeconds(engine.pid()));
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  for (size_t i = 0; i < engines.size(); ++i) {
    figures.core_percent += (CpuSeconds(engines[i].pid()) - before[i]) * 100 / seconds;
  }
  figures.core_percent /= static_cast<double>(engines.size());

  // A text for an application that PC1 does not have ends as a dead letter beside the queue. It
  // is written the way any program puts an entry into the post office: one append.
  std::string entry =
      "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nSET SOURCE = PC1\r\n"
      "DO Ghost: wake up\r\n";
  int queue = ::open((root + "/PC1/drive_c/ORV/Engine/PO input.POF").c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  Clock::time_point start = Clock::now();
  bool written = queue >= 0 &&
                 ::write(queue, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  if (queue >= 0) ::close(queue);
  if (!written) return std::nullopt;
  std::string dead = root + "/PC1/drive_c/ORV/Engine/Dead letters.POF";
  while (testing_support::ReadHostFile(dead).find("Ghost: wake up") == std::string::npos) {
    if (Clock::now() - start > std::chrono::seconds(10)) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  figures.carry_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return figures;
}

void Print(const char* way, const std::optional<Figures>& figures) {
  if (!figures) {
    std::printf("  %-16s DID NOT SETTLE OR CARRY\n", way);
    return;
  }
  std::printf("  %-16s %7.3f %% of a core per engine   text carried in %7.1f ms\n", way,
              figures->core_percent, figures->carry_ms);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  auto idle = cluster_bench::MeasureOverBoth(
      kNodes, [&](const std::string& root, const cluster_bench::TransportArguments& transport) {
        return MeasureIdle(root, seconds, transport);
      });
  std::printf("two idle engines over %d s:\n", seconds);
  Print("spool folder", idle.spool);
  if (!idle.servers) return idle.spool ? 0 : 1;
  Print("message servers", *idle.servers);
  if (idle.spool && *idle.servers) {
    std::printf("  ratio servers/spool: cpu %.2f, carrying %.2f\n",
                (*idle.servers)->core_percent / idle.spool->core_percent,
                (*idle.servers)->carry_ms / idle.spool->carry_ms);
  }
  return idle.spool && *idle.servers ? 0 : 1;
}
