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

bool WaitUntilPc1Sees(const std::string& root, const std::vector<std::string>& nodes) {
  for (int i = 0; i < 3000; ++i) {
    size_t joined = 0;
    for (const std::string& node : nodes) {
      joined += testing_support::ReadHostFile(root + "/PC1/drive_c/ORV/Cluster/Nodes/" + node)
                    .find("EXISTS!") != std::string::npos;
    }
    if (joined == nodes.size()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace cluster_bench
