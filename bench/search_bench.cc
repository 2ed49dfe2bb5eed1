// The end-to-end search: three computers on this host, each running its engine, PC2 and PC3
// their responders, and each holding the same number of matching files; PC1's window (the model,
// in this process) clicks "[find]" and runs its timer until every node's items are filed. Prints
// the time from the click to the last item over repeated searches, the figure a user waits for,
// with the computers meeting in a spool folder and on three message servers in the same run.
// Arguments: the number of searches (30 by default) and of files a computer (30 by default).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cluster_transports.h"
#include "node/computer.h"
#include "support/host_files.h"
#include "support/process.h"
#include "ui_headless/headless_desktop.h"
#include "window/collection.h"
#include "window/lifecycle.h"
#include "window/search.h"
#include "window/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kNodes = {"PC1", "PC2", "PC3"};

struct Timings {
  std::vector<double> items_ms;
  int incomplete = 0;  // searches that did not file every item within their time
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

void MakeNode(const std::string& root, const std::string& node, int files,
              const cluster_bench::TransportArguments& transport) {
  cluster_bench::InitNode(root, node, transport);
  std::string prefix = root + "/" + node;
  std::string batch;
  for (int n = 1; n <= files; ++n) {
    std::string name = node + " " + std::to_string(n) + ".mp3";
    testing_support::WriteHostFile(prefix + "/drive_c/Music/" + name, std::string(4096, 'x'));
    std::string entry = "set\tC:\\ORV\\Nimbo\\Nimbo.dat\t";
    batch += entry + "FileName" + std::to_string(n) + "\torv://" + node + "/C:\\Music\\" + name +
             "\n" + entry + "Describtion" + std::to_string(n) + "\tAudio\n";
  }
  testing_support::RunProcess({ORV_BINARY, "--prefix", prefix, "db", "batch"}, batch);
}

Timings TimeSearches(const std::string& root, int searches, int files,
                     const cluster_bench::TransportArguments& transport) {
  for (const std::string& node : kNodes) MakeNode(root, node, files, transport);
  std::vector<testing_support::BackgroundProcess> processes;
  for (const std::string& node : kNodes) {
    processes.emplace_back(
        std::vector<std::string>{ORV_BINARY, "--prefix", root + "/" + node, "engine"});
  }
  for (const char* node : {"PC2", "PC3"}) {
    processes.emplace_back(std::vector<std::string>{NIMBO_BINARY, "--headless", "--serve",
                                                    "--prefix", root + "/" + node});
  }
  Timings timings;
  if (!cluster_bench::WaitUntilPc1Sees(root, kNodes)) {
    timings.incomplete = searches;
    return timings;
  }

  platform::SystemClock clock;
  std::ostringstream boxes;
  platform::Os os(platform::Prefix::Open(root + "/PC1"), "C:\\ORV\\Nimbo", clock,
                  platform::Environment::Fixed({}));
  node::Computer pc(os);
  ui_headless::HeadlessDesktop desktop(boxes);
  os.SetDesktop(desktop);
  window::Nimbo nimbo(pc, desktop);
  desktop.Attach(nimbo);
  window::LoadWindow(nimbo);
  window::OnTreeClick(nimbo, window::TreeNodeByCaption(nimbo.w, "Audio"));

  const int items = 3 * files;
  for (int i = 0; i < searches; ++i) {
    desktop.RunFor(std::chrono::milliseconds(50));
    Clock::time_point start = Clock::now();
    window::OnFindClick(nimbo);
    while (nimbo.w.ResultCount < items && Clock::now() - start < std::chrono::seconds(30)) {
      desktop.RunFor(std::chrono::milliseconds(1));
    }
    if (nimbo.w.ResultCount < items) ++timings.incomplete;
    timings.items_ms.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  window::UnloadWindow(nimbo);
  return timings;
}

void Print(const char* transport, const Timings& timings) {
  if (timings.items_ms.empty()) {
    std::printf("  %-16s PC1 never saw every node\n", transport);
    return;
  }
  std::printf("  %-16s median %7.1f ms, 90th percentile %7.1f ms, slowest %7.1f ms", transport,
              Percentile(timings.items_ms, 0.5), Percentile(timings.items_ms, 0.9),
              Percentile(timings.items_ms, 1.0));
  if (timings.incomplete > 0) std::printf("  (%d INCOMPLETE)", timings.incomplete);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int searches = argc > 1 ? std::atoi(argv[1]) : 30;
  int files = argc > 2 ? std::atoi(argv[2]) : 30;
  if (searches < 1 || files < 1 || 3 * files >= window::kRows) {
    std::fprintf(stderr, "usage: search_bench [SEARCHES [FILES A COMPUTER, at most 33]]\n");
    return 2;
  }

  auto timings = cluster_bench::MeasureOverBoth(
      kNodes, [&](const std::string& root, const cluster_bench::TransportArguments& transport) {
        return TimeSearches(root, searches, files, transport);
      });

  std::printf(
      "search of a 3-computer cluster, %d files each, from \"[find]\" to the last of %d items "
      "filed, %d searches:\n",
      files, 3 * files, searches);
  const Timings& spool = timings.spool;
  Print("spool folder", spool);
  if (!timings.servers) return spool.incomplete == 0 ? 0 : 1;
  const Timings& servers = *timings.servers;
  Print("message servers", servers);
  if (!spool.items_ms.empty() && !servers.items_ms.empty()) {
    std::printf("  ratio of the medians, servers/spool %.2f\n",
                Percentile(servers.items_ms, 0.5) / Percentile(spool.items_ms, 0.5));
  }
  return spool.incomplete == 0 && servers.incomplete == 0 ? 0 : 1;
}
