// The end-to-end search against its bound. Computers PC1..PCn on this host each run their engine,
// PC2..PCn their responders, and each holds the same number of matching files; PC1's window (the
// model, in this process) clicks "[find]" and runs its timer until the last item it files. The
// bound of such a search is one 1-ms tick for each item filed plus four one-way deliveries (the
// request, the search service's answer, the request for details and the item), a delivery being
// measured in the same cluster. Prints, with the computers meeting in a spool folder and on three
// message servers in the same run: 4 computers with 30 hits each against the bound, and 3, 10 and
// 30 computers with 3 hits each, to show how the search grows with the cluster. Beside the
// delivery over the servers stands the servers' own client carrying a text between the same two
// nodes, and for each cluster the time from starting every engine at once until each computer
// sees every other.
// The argument is the number of searches of each kind (10 by default).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cluster_transports.h"
#include "messaging/console.h"
#include "node/computer.h"
#include "raw_jetstream.h"
#include "support/host_files.h"
#include "support/process.h"
#include "nimbo_headless/headless_desktop.h"
#include "nimbo/collection.h"
#include "nimbo/lifecycle.h"
#include "nimbo/search.h"
#include "nimbo/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Shape {
  int nodes;
  int hits;  // matching files on each computer
};

struct Figures {
  double delivery_ms = 0;  // median of one-way deliveries from PC1 to PC2
  // The servers' own client from PC1 to PC2, before the engines start; only over the servers.
  std::optional<cluster_bench::Latency> raw;
  double joined_s = 0;   // from starting every engine until each computer sees all
  double search_ms = 0;  // median from "[find]" to the last item filed
  int items = 0;         // items filed by each search
  int incomplete = 0;    // searches that did not file them all within 30 s
  bool started = false;  // every computer joined
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::string> NodeNames(int count) {
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back("PC" + std::to_string(n));
  return names;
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
  // An application that only receives: its inbox, named in the Pathbook, shows when a text has
  // arrived.
  batch += "set\tC:\\Pathbook\tProbe interface\tC:\\ORV\\Probe\\Probe.interface.POF\n";
  testing_support::RunProcess({ORV_BINARY, "--prefix", prefix, "db", "batch"}, batch);
  std::filesystem::create_directories(prefix + "/drive_c/ORV/Probe");
}

// From PC1's window sending a text to PC2 until it lies in the inbox there.
double MedianDeliveryMs(window::Nimbo& nimbo, const std::string& root) {
  std::string inbox = root + "/PC2/drive_c/ORV/Probe/Probe.interface.POF";
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    std::string text = "ping " + std::to_string(i);
    Clock::time_point start = Clock::now();
    messaging::ConsoleSend(nimbo.pc.io, "PC1", "PC2", "Probe: " + text);
    while (testing_support::ReadHostFile(inbox).find(text) == std::string::npos) {
      if (Clock::now() - start > std::chrono::seconds(10)) return -1;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    times.push_back(MillisecondsSince(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Median(times);
}

Figures Measure(const std::string& root, const Shape& shape, int searches,
                const cluster_bench::TransportArguments& transport) {
  std::vector<std::string> nodes = NodeNames(shape.nodes);
  for (const std::string& node : nodes) MakeNode(root, node, shape.hits, transport);
  Figures figures;
  if (std::optional<cluster_bench::ServerLogin> login = cluster_bench::LoginOf(transport("PC1"))) {
    figures.raw = cluster_bench::RawOneWay(*login, "PC1", "PC2", 100);
  }
  Clock::time_point started = Clock::now();
  std::vector<testing_support::BackgroundProcess> processes;
  for (const std::string& node : nodes) {
    processes.emplace_back(
        std::vector<std::string>{ORV_BINARY, "--prefix", root + "/" + node, "engine"});
    if (node == "PC1") continue;
    processes.emplace_back(std::vector<std::string>{NIMBO_BINARY, "--headless", "--serve",
                                                    "--prefix", root + "/" + node});
  }
  if (!cluster_bench::WaitUntilEverySees(root, nodes)) return figures;
  figures.joined_s = MillisecondsSince(started) / 1000;
  figures.started = true;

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
  figures.delivery_ms = MedianDeliveryMs(nimbo, root);

  // Items beyond the table's last row are kept out of it: the last one filed is the last row's.
  figures.items = std::min(shape.nodes * shape.hits, window::kRows);
  std::vector<double> times;
  for (int i = 0; i < searches; ++i) {
    // The items of the search before that the table had no room for are taken in first.
    desktop.RunFor(std::chrono::milliseconds(300));
    Clock::time_point start = Clock::now();
    window::OnFindClick(nimbo);
    while (nimbo.w.ResultCount < figures.items && Clock::now() - start < std::chrono::seconds(30)) {
      desktop.RunFor(std::chrono::milliseconds(1));
    }
    if (nimbo.w.ResultCount < figures.items) ++figures.incomplete;
    times.push_back(MillisecondsSince(start));
  }
  window::UnloadWindow(nimbo);
  figures.search_ms = Median(times);
  return figures;
}

cluster_bench::OverBoth<Figures> MeasureOverBoth(const Shape& shape, int searches) {
  return cluster_bench::MeasureOverBoth(
      NodeNames(shape.nodes),
      [&](const std::string& root, const cluster_bench::TransportArguments& transport) {
        return Measure(root, shape, searches, transport);
      });
}

// One row of the table: a figure over the spool, and over the servers when they ran.
void Row(const std::string& label, const cluster_bench::OverBoth<Figures>& figures,
         double (*figure)(const Figures&), const char* goal = "") {
  std::printf("  %-44s", label.c_str());
  auto cell = [&](const Figures& f) {
    if (!f.started) {
      std::printf(" %12s", "NO CLUSTER");
    } else if (f.incomplete > 0) {
      std::printf(" %7.1f (%d!)", figure(f), f.incomplete);
    } else {
      std::printf(" %12.2f", figure(f));
    }
  };
  cell(figures.spool);
  if (figures.servers) cell(*figures.servers);
  std::printf("  %s\n", goal);
}

double BoundMs(const Figures& f) { return f.items + 4 * f.delivery_ms; }

}  // namespace

int main(int argc, char** argv) {
  int searches = argc > 1 ? std::atoi(argv[1]) : 10;
  if (searches < 1) {
    std::fprintf(stderr, "usage: search_bench [SEARCHES OF EACH KIND]\n");
    return 2;
  }
  auto wide = MeasureOverBoth({4, 30}, searches);
  auto three = MeasureOverBoth({3, 3}, searches);
  auto ten = MeasureOverBoth({10, 3}, searches);
  auto thirty = MeasureOverBoth({30, 3}, searches);

  std::printf("searches from \"[find]\" to the last item filed, median of %d (ms)\n", searches);
  std::printf("  %-44s %12s %12s\n", "", "spool", "servers");
  Row("one-way delivery, PC1 to PC2", wide, [](const Figures& f) { return f.delivery_ms; });
  if (wide.servers && wide.servers->raw) {
    const cluster_bench::Latency& raw = *wide.servers->raw;
    std::printf("  %-44s %12s %12.2f\n", "  the servers' own client, median", "", raw.median_ms);
    std::printf("  %-44s %12s %12.2f\n", "  the servers' own client, p99", "", raw.p99_ms);
    std::printf("  %-44s %12s %12.2f  goal <= 3\n", "  delivery / the servers' own client", "",
                wide.servers->delivery_ms / raw.median_ms);
  }
  Row("4 computers x 30 hits (101 items filed)", wide,
      [](const Figures& f) { return f.search_ms; });
  Row("  its bound: 101 ticks + 4 deliveries", wide, BoundMs);
  Row(
      "  search / bound", wide, [](const Figures& f) { return f.search_ms / BoundMs(f); },
      "goal <= 2");
  Row("3 computers x 3 hits", three, [](const Figures& f) { return f.search_ms; });
  Row("10 computers x 3 hits", ten, [](const Figures& f) { return f.search_ms; });
  Row("30 computers x 3 hits", thirty, [](const Figures& f) { return f.search_ms; });
  Row("engines started until all see all, 3 (s)", three,
      [](const Figures& f) { return f.joined_s; });
  Row("engines started until all see all, 10 (s)", ten,
      [](const Figures& f) { return f.joined_s; });
  Row(
      "engines started until all see all, 30 (s)", thirty,
      [](const Figures& f) { return f.joined_s; }, "goal <= 10");
  std::printf("  %-44s", "30 computers / 3 computers");
  std::printf(" %12.2f", thirty.spool.search_ms / three.spool.search_ms);
  if (thirty.servers && three.servers) {
    std::printf(" %12.2f", thirty.servers->search_ms / three.servers->search_ms);
  }
  std::printf("  goal <= 10\n");

  bool complete = true;
  for (const auto* f : {&wide, &three, &ten, &thirty}) {
    complete &= f->spool.started && f->spool.incomplete == 0;
    if (f->servers) complete &= f->servers->started && f->servers->incomplete == 0;
  }
  return complete ? 0 : 1;
}
