// Two computers with nothing to do: the share of a core that each idle program takes (the engines,
// PC2's responder and PC1's Qt window, on the offscreen platform), and how soon an engine carries a
// text that comes after it has rested a while, with the computers meeting in a spool folder and on
// three message servers, side by side in the same run. The argument is the seconds of idleness
// measured (60 by default).
#include <fcntl.h>
#include <signal.h>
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
  double engine_percent = 0;  // of a core, the two engines' average
  double responder_percent = 0;
  double window_percent = 0;
  double carry_ms = 0;  // from the text's entry in the post office to its dead letter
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
  testing_support::BackgroundProcess responder(
      {NIMBO_BINARY, "--headless", "--serve", "--prefix", root + "/PC2"});
  testing_support::RecordedProcess window({NIMBO_BINARY, "--prefix", root + "/PC1"},
                                          {"QT_QPA_PLATFORM=offscreen"});
  // The start's own work is done, and the timers have grown to their idle interval.
  std::this_thread::sleep_for(std::chrono::seconds(5));

  std::vector<int> pids = {engines[0].pid(), engines[1].pid(), responder.pid(), window.pid()};
  std::vector<double> before;
  for (int pid : pids) before.push_back(CpuSeconds(pid));
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  std::vector<double> percent;
  for (size_t i = 0; i < pids.size(); ++i) {
    percent.push_back((CpuSeconds(pids[i]) - before[i]) * 100 / seconds);
  }
  Figures figures;
  figures.engine_percent = (percent[0] + percent[1]) / 2;
  figures.responder_percent = percent[2];
  figures.window_percent = percent[3];
  window.Signal(SIGTERM);
  window.Wait();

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
  std::printf("  %-16s %9.3f %9.3f %9.3f %12.1f\n", way, figures->engine_percent,
              figures->responder_percent, figures->window_percent, figures->carry_ms);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  auto idle = cluster_bench::MeasureOverBoth(
      kNodes, [&](const std::string& root, const cluster_bench::TransportArguments& transport) {
        return MeasureIdle(root, seconds, transport);
      });
  std::printf("idle over %d s, %% of a core (goal < 0.3 each), and a text carried after the rest:\n",
              seconds);
  std::printf("  %-16s %9s %9s %9s %12s\n", "", "engine", "responder", "Qt window", "carried, ms");
  Print("spool folder", idle.spool);
  if (!idle.servers) return idle.spool ? 0 : 1;
  Print("message servers", *idle.servers);
  return idle.spool && *idle.servers ? 0 : 1;
}
