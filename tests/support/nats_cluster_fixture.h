// The cluster of three computers of ClusterFixture meeting on three message servers, which the
// test configures with orv cluster-config (for four nodes: PC4's password is there for a test to
// use), starts, and stops by their process ids.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/cluster_fixture.h"
#include "support/host_files.h"
#include "support/nats_servers.h"

namespace testing_support {

class NatsClusterFixture : public ClusterFixture {
 protected:
  static constexpr int kServers = 3;
  static constexpr const char* kCluster = "servers";

  void SetUp() override {
    if (NatsServers::Binary().empty()) GTEST_SKIP() << "nats-server is not installed";
    root = MakeTempFolder();
    config = root + "/" + kCluster;
    // The least cost of the node passwords' hashes: what servers and nodes do with it is what
    // they do with the default, at a fraction of the connects' work.
    nats_servers = std::make_unique<NatsServers>(
        config, kCluster, kServers, std::vector<std::string>{"PC1", "PC2", "PC3", "PC4"},
        std::vector<std::string>{"--bcrypt-cost", "4"});
    StartCluster();
  }
  void TearDown() override {
    ClusterFixture::TearDown();
    nats_servers.reset();
  }
  std::vector<std::string> TransportArguments(const std::string& node) override {
    return nats_servers->NodeArguments(node);
  }
  // The client URL of the first server.
  std::string FirstServer() const {
    return nats_servers->urls().substr(0, nats_servers->urls().find(','));
  }

  std::string config;
  std::unique_ptr<NatsServers> nats_servers;
};

}  // namespace testing_support
