// A cluster of three computers that share no loopback, as separate hosts would: each node runs in
// a network namespace of its own, linked by a veth pair of its own to the namespace where the
// message servers run, or to a hub that routes to the servers' own namespaces. Making namespaces
// needs root; elsewhere the tests are skipped.
#include <unistd.h>

#include <memory>

#include "support/cluster_fixture.h"
#include "support/host_files.h"
#include "support/host_network.h"
#include "support/nats_servers.h"
#include "support/process.h"
#include "support/test_certificates.h"

namespace {

using testing_support::HostNetwork;

constexpr int kServers = 3;
constexpr const char* kCluster = "servers";

class NetnsClusterTest : public testing_support::ClusterFixture {
 protected:
  void SetUp() override {
    MakeNetwork({"PC1", "PC2", "PC3"}, false);
    if (IsSkipped() || HasFatalFailure()) return;
    // The hub namespace is new, so every port in it is free.
    nats_servers = std::make_unique<testing_support::NatsServers>(
        config, kCluster, kServers, std::vector<std::string>{"PC1", "PC2", "PC3"},
        std::vector<std::string>{"--host", HostNetwork::kServerAddress, "--port-base", "4222"},
        testing_support::NatsLaunchers{{network->Launcher(HostNetwork::kHub)},
                                       network->Launcher(HostNetwork::kHub)});
    StartCluster();
  }
  // The test is skipped where this machine cannot make them.
  void MakeNetwork(const std::vector<std::string>& hosts, bool hosts_reach_each_other) {
    root = testing_support::MakeTempFolder();
    server_folder = testing_support::MakeTempFolder();
    config = server_folder + "/" + kCluster;
    if (testing_support::NatsServers::Binary().empty()) {
      GTEST_SKIP() << "nats-server is not installed";
    }
    std::string unavailable = testing_support::NetworkNamespacesUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    network =
        std::make_unique<HostNetwork>(std::to_string(getpid()), hosts, hosts_reach_each_other);
    std::string failed = network->Build();
    ASSERT_EQ(failed, "");
  }
  void TearDown() override {
    ClusterFixture::TearDown();
    nats_servers.reset();
    network.reset();
    testing_support::RemovePrefixFolder(server_folder);
  }
  // Each node is made as the README tells the operator to make it on its own host.
  std::vector<std::string> TransportArguments(const std::string& node) override {
    return nats_servers->ReadmeArguments(node);
  }
  std::vector<std::string> Launcher(const std::string& node) override {
    return network->Launcher(node);
  }

  std::string server_folder;
  std::string config;
  std::unique_ptr<HostNetwork> network;
  std::unique_ptr<testing_support::NatsServers> nats_servers;
};

TEST_F(NetnsClusterTest, SearchesOfEachKindAreAnsweredByEveryNode) {
  ExpectEachKindOfSearchAnsweredByEveryNode("3500");
}

TEST_F(NetnsClusterTest, ARemoteHitOfSeveralChunksArrivesByteForByte) {
  ExpectARemoteHitOfSeveralChunksToArriveByteForByte();
}

// Each server on a host of its own, which the configuration that orv cluster-config wrote for all
// of them runs on unchanged, and they speak TLS alone, to each other and to the nodes, each node
// on a host of its own as well.
class NetnsTlsClusterTest : public NetnsClusterTest {
 protected:
  void SetUp() override {
    if (testing_support::InstalledProgram("openssl").empty()) {
      GTEST_SKIP() << "openssl is not installed";
    }
    const std::vector<std::string> servers = {"S1", "S2", "S3"};
    MakeNetwork({"S1", "S2", "S3", "PC1", "PC2", "PC3"}, true);
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<std::string> addresses;
    // The administrator sets the cluster up from the first server's host.
    testing_support::NatsLaunchers launchers{{}, network->Launcher(servers[0])};
    for (const std::string& server : servers) {
      addresses.push_back(network->Address(server));
      launchers.servers.push_back(network->Launcher(server));
    }
    certificates = testing_support::MakeTestCertificates(server_folder, addresses);
    std::string hosts = addresses[0] + "," + addresses[1] + "," + addresses[2];
    nats_servers = std::make_unique<testing_support::NatsServers>(
        config, kCluster, kServers, std::vector<std::string>{"PC1", "PC2", "PC3"},
        std::vector<std::string>{"--hosts", hosts, "--tls-cert", certificates.cert, "--tls-key",
                                 certificates.key, "--tls-ca", certificates.ca},
        launchers);
    StartCluster();
  }

  testing_support::TestCertificates certificates;
};

TEST_F(NetnsTlsClusterTest, SearchesAndADownloadOfSeveralChunksGoBetweenHostsOverTls) {
  ExpectEachKindOfSearchAnsweredByEveryNode("3500");
  ExpectARemoteHitOfSeveralChunksToArriveByteForByte();
}

// `ip netns exec` becomes the program, so the fixture stops a node's programs by their own ids
// and nothing of them stays behind on the node.
TEST_F(NetnsClusterTest, EveryProgramOfANodeStopsByItsProcessId) {
  processes.clear();
  engines.clear();
  for (const char* node : testing_support::kClusterNodes) {
    EXPECT_EQ(network->Processes(node), std::vector<int>{}) << node;
  }
}

}  // namespace
