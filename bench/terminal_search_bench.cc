// A search from the terminal of a node that shares many matching files: PC2 shares them (20,000
// by default), its engine and responder run, and `orv search` on PC1 asks the cluster, over the
// spool folder and over three message servers in the same run. Each search must count PC2 as
// answering and file its hits within the default search budget; printed are the median time from
// the command's start to its end, the hits it printed and its last line.
// The arguments are the number of searches (5 by default) and of shared files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cluster_transports.h"
#include "support/host_files.h"
#include "support/process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The default "Search budget" of the settings, which the searches use.
constexpr double kBudgetMs = 5000;

struct Figures {
  bool started = false;
  double search_ms = 0;  // median
  int hits = 0;          // printed by the last search
  std::string line;      // its last line
  int outside_budget = 0;
};

std::string CollectionOf(const std::string& node, int files) {
  std::string bytes;
  for (int n = 1; n <= files; ++n) {
    std::string number = std::to_string(n);
    bytes += "FileName" + number + "=orv://" + node + "/C:\\Many\\Artist " + number + "\\Track " +
             number + ".mp3\r\nDescribtion" + number + "=Many of " + node + "\r\nSize" + number +
             "=4096\r\nModified" + number + "=01-Apr-2005\r\n";
  }
  return bytes;
}

Figures Measure(const std::string& root, int searches, int files,
                const cluster_bench::TransportArguments& transport) {
  const std::vector<std::string> nodes = {"PC1", "PC2"};
  for (const std::string& node : nodes) cluster_bench::InitNode(root, node, transport);
  testing_support::WriteHostFile(root + "/PC2/drive_c/ORV/Nimbo/Nimbo.dat",
                                 CollectionOf("PC2", files));
  std::vector<testing_support::BackgroundProcess> processes;
  for (const std::string& node : nodes) {
    processes.emplace_back(
        std::vector<std::string>{ORV_BINARY, "--prefix", root + "/" + node, "engine"});
  }
  processes.emplace_back(
      std::vector<std::string>{NIMBO_BINARY, "--headless", "--serve", "--prefix", root + "/PC2"});
  Figures figures;
  if (!cluster_bench::WaitUntilEverySees(root, nodes)) return figures;
  figures.started = true;
  std::vector<double> times;
  for (int i = 0; i < searches; ++i) {
    Clock::time_point start = Clock::now();
    testing_support::ProcessResult found =
        testing_support::RunProcess({ORV_BINARY, "--prefix", root + "/PC1", "search", "Many of"});
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    times.push_back(ms);
    figures.hits = static_cast<int>(std::count(found.out.begin(), found.out.end(), '\n'));
    figures.line = found.err.substr(0, found.err.find('\n'));
    // Within the budget: every node answered and every hit was filed before it passed.
    if (figures.line.find("did not answer") != std::string::npos || ms > kBudgetMs) {
      ++figures.outside_budget;
    }
  }
  std::sort(times.begin(), times.end());
  figures.search_ms = times[times.size() / 2];
  return figures;
}

void Print(const char* transport, const Figures& figures, int searches) {
  if (!figures.started) {
    std::printf("  %-8s the nodes never saw each other\n", transport);
    return;
  }
  std::printf("  %-8s %9.0f ms  %5d hits  %d of %d outside the budget  %s\n", transport,
              figures.search_ms, figures.hits, figures.outside_budget, searches,
              figures.line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int searches = argc > 1 ? std::atoi(argv[1]) : 5;
  int files = argc > 2 ? std::atoi(argv[2]) : 20000;
  if (searches < 1 || files < 1) {
    std::fprintf(stderr, "usage: terminal_search_bench [SEARCHES [FILES]]\n");
    return 2;
  }
  cluster_bench::OverBoth<Figures> figures = cluster_bench::MeasureOverBoth(
      {"PC1", "PC2"},
      [&](const std::string& root, const cluster_bench::TransportArguments& transport) {
        return Measure(root, searches, files, transport);
      });
  std::printf(
      "orv search on PC1 of PC2 sharing %d matching files, median of %d (budget %.0f ms):\n", files,
      searches, kBudgetMs);
  Print("spool", figures.spool, searches);
  if (figures.servers) Print("servers", *figures.servers, searches);
  bool within = figures.spool.started && figures.spool.outside_budget == 0;
  if (figures.servers) within &= figures.servers->started && figures.servers->outside_budget == 0;
  return within ? 0 : 1;
}
