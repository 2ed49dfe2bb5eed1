// The end-to-end search: three computers on this host, each running its engine, PC2 and PC3
// their responders; PC1's window (the model, in this process) clicks "[find]" and runs its timer
// until every node's item is filed. Prints the time from the click to the last item, and to
// "100%", over repeated searches: the figure a user waits for.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  int searches = argc > 1 ? std::atoi(argv[1]) : 30;
  std::string root = testing_support::MakeTempFolder();
  const char* nodes[] = {"PC1", "PC2", "PC3"};
  for (const char* node : nodes) {
    std::string prefix = root + "/" + node;
    testing_support::RunProcess(
        {ORV_BINARY, "--prefix", prefix, "init", "--node", node, "--cluster", root + "/spool"});
    testing_support::WriteHostFile(prefix + "/drive_c/Music/" + node + ".mp3",
                                   std::string(4096, 'x'));
    testing_support::RunProcess({ORV_BINARY, "--prefix", prefix, "db", "set",
                                 "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName1",
                                 "orv://" + std::string(node) + "/C:\\Music\\" + node + ".mp3"});
    testing_support::RunProcess({ORV_BINARY, "--prefix", prefix, "db", "set",
                                 "C:\\ORV\\Nimbo\\Nimbo.dat", "Describtion1", "Audio"});
  }
  std::vector<testing_support::BackgroundProcess> processes;
  for (const char* node : nodes) {
    processes.emplace_back(
        std::vector<std::string>{ORV_BINARY, "--prefix", root + "/" + node, "engine"});
  }
  for (const char* node : {"PC2", "PC3"}) {
    processes.emplace_back(std::vector<std::string>{NIMBO_BINARY, "--headless", "--serve",
                                                    "--prefix", root + "/" + node});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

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

  std::vector<double> items_ms;
  for (int i = 0; i < searches; ++i) {
    desktop.RunFor(std::chrono::milliseconds(50));
    Clock::time_point start = Clock::now();
    window::OnFindClick(nimbo);
    while (nimbo.w.ResultCount < 3 && Clock::now() - start < std::chrono::seconds(10)) {
      desktop.RunFor(std::chrono::milliseconds(1));
    }
    items_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  window::UnloadWindow(nimbo);
  processes.clear();
  testing_support::RemovePrefixFolder(root);

  std::printf(
      "search of a 3-computer cluster, from \"[find]\" to the third item filed, %d searches:\n",
      searches);
  std::printf("  median %.1f ms, 90th percentile %.1f ms, slowest %.1f ms\n",
              Percentile(items_ms, 0.5), Percentile(items_ms, 0.9), Percentile(items_ms, 1.0));
  return 0;
}
