// Computers of a cluster on this host for the end-to-end benchmarks, which measure the same work
// over both transports in one run: a spool folder, and three message servers.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/nats_servers.h"

namespace cluster_bench {

// What follows "init --node NODE" for the transport under test.
using TransportArguments = std::function<std::vector<std::string>(const std::string& node)>;

// Makes root/NODE a computer of the cluster.
void InitNode(const std::string& root, const std::string& node,
              const TransportArguments& transport);
// Whether root/PC1 saw every node join within a minute (three servers elect leaders first).
bool WaitUntilPc1Sees(const std::string& root, const std::vector<std::string>& nodes);
// Whether every node saw every node join within a minute.
bool WaitUntilEverySees(const std::string& root, const std::vector<std::string>& nodes);

template <class Figures>
struct OverBoth {
  Figures spool;
  std::optional<Figures> servers;  // nothing when nats-server is not installed
};

// Runs `measure(root, transport)` in a fresh folder for each transport; each run's processes are
// gone when it returns, and the servers are stopped after it.
template <class Measure>
auto MeasureOverBoth(const std::vector<std::string>& nodes, Measure measure) {
  OverBoth<decltype(measure(std::string(), TransportArguments()))> figures;
  std::string spool_root = testing_support::MakeTempFolder();
  figures.spool = measure(spool_root, [&](const std::string&) {
    return std::vector<std::string>{"--cluster", spool_root + "/spool"};
  });
  testing_support::RemovePrefixFolder(spool_root);
  if (testing_support::NatsServers::Binary().empty()) {
    std::fprintf(stderr, "nats-server is not installed: the spool alone is measured\n");
    return figures;
  }
  std::string root = testing_support::MakeTempFolder();
  {
    testing_support::NatsServers servers(root + "/servers", "bench", 3, nodes);
    figures.servers =
        measure(root, [&](const std::string& node) { return servers.NodeArguments(node); });
  }
  testing_support::RemovePrefixFolder(root);
  return figures;
}

}  // namespace cluster_bench
