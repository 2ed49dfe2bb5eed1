/*
 * Prepares the computers of a benchmark cluster with the orv program, then polls the node files
 * beneath each computer's folder until the joins show. InitNode and the waits must be given the
 * same root and node names, since both build their paths from them.
 */
#include "cluster_transports.h"

#include <chrono>
#include <thread>

#include "support/process.h"

namespace cluster_bench {

void InitNode(const std::string& root, const std::string& node,
              const TransportArguments& transport) {
  std::vector<std::string> init = {ORV_BINARY, "--prefix", root + "/" + node,
                                   "init",     "--node",   node};
  for (const std::string& argument : transport(node)) init.push_back(argument);
  testing_support::RunProcess(init);
}

namespace {

bool WaitUntilSeen(const std::string& root, const std::vector<std::string>& nodes,
                   const std::vector<std::string>& seers) {
  // 3000 rounds of 20 ms make 60 seconds of sleep; the reading comes on top.
  for (int i = 0; i < 3000; ++i) {
    size_t seen = 0;
    for (const std::string& seer : seers) {
      for (const std::string& node : nodes) {
        seen +=
            testing_support::ReadHostFile(root + "/" + seer + "/drive_c/ORV/Cluster/Nodes/" + node)
                .find("EXISTS!") != std::string::npos;
      }
    }
    // Counted afresh each round, so one pass must find every pair: 4 nodes and 4 seers need 16.
    if (seen == nodes.size() * seers.size()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

bool WaitUntilPc1Sees(const std::string& root, const std::vector<std::string>& nodes) {
  return WaitUntilSeen(root, nodes, {"PC1"});
}

bool WaitUntilEverySees(const std::string& root, const std::vector<std::string>& nodes) {
  return WaitUntilSeen(root, nodes, nodes);
}

}  // namespace cluster_bench
