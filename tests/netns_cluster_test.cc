// A cluster of three computers that share no loopback, as separate hosts would: each node runs in
// a network namespace of its own, linked by a veth pair of its own to the namespace where the
// message servers run. Making namespaces needs root; elsewhere the tests are skipped.
#include <unistd.h>

#include <iterator>
#include <memory>
#include <sstream>

#include "engine/file_chunks.h"
#include "support/cluster_fixture.h"
#include "support/host_files.h"
#include "support/host_network.h"
#include "support/nats_servers.h"
#include "support/process.h"

namespace {

using testing_support::HostNetwork;
using testing_support::ReadHostFile;

constexpr int kServers = 3;
constexpr const char* kCluster = "servers";

class NetnsClusterTest : public testing_support::ClusterFixture {
 protected:
  void SetUp() override {
    root = testing_support::MakeTempFolder();
    server_folder = testing_support::MakeTempFolder();
    if (testing_support::NatsServers::Binary().empty()) {
      GTEST_SKIP() << "nats-server is not installed";
    }
    std::string unavailable = testing_support::NetworkNamespacesUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    network = std::make_unique<HostNetwork>(std::to_string(getpid()),
                                            std::vector<std::string>{"PC1", "PC2", "PC3"});
    std::string failed = network->Build();
    ASSERT_EQ(failed, "");
    config = server_folder + "/" + kCluster;
    // The hub namespace is new, so every port in it is free.
    nats_servers = std::make_unique<testing_support::NatsServers>(
        config, kCluster, kServers, std::vector<std::string>{"PC1", "PC2", "PC3"},
        std::vector<std::string>{"--host", HostNetwork::kServerAddress, "--port-base", "4222"},
        network->Launcher(HostNetwork::kHub));
    StartCluster();
  }
  void TearDown() override {
    ClusterFixture::TearDown();
    nats_servers.reset();
    network.reset();
    testing_support::RemovePrefixFolder(server_folder);
  }
  // Each node is made as the README tells the operator to make it on its own host.
  std::vector<std::string> TransportArguments(const std::string& node) override {
    std::string readme = ReadHostFile(config + "/README.txt");
    std::string command = "init --node " + node + " ";
    size_t from = readme.find(command) + command.size();
    std::istringstream words(readme.substr(from, readme.find('\n', from) - from));
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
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

// A file of several chunks, its bytes all different from their neighbours, so that a chunk lost,
// repeated or put in the wrong place shows.
TEST_F(NetnsClusterTest, ARemoteHitOfSeveralChunksArrivesByteForByte) {
  std::string take(static_cast<size_t>(2 * engine::kChunkBytes + 1000), '\0');
  for (size_t i = 0; i < take.size(); ++i) take[i] = static_cast<char>((i * 7919) >> 5);
  testing_support::WriteHostFile(Drive("PC3") + "/Music/long take.mp3", take);
  Set("PC3", "C:\\ORV\\Nimbo\\Nimbo.dat", "FileName2", "orv://PC3/C:\\Music\\long take.mp3");
  Set("PC3", "C:\\ORV\\Nimbo\\Nimbo.dat", "Describtion2", "Audio of PC3, a long take");
  std::vector<std::string> out =
      Window({"select Audio", "type long take", "find", "run 2500", "rows", "click-row 0",
              "download C:\\Downloads", "run 1500", "quit"});
  ASSERT_TRUE(out[4].starts_with("PC3:\tlong take.mp3")) << out[4];
  std::string arrived = Drive("PC1") + "/Downloads/long take.mp3";
  EXPECT_TRUE(WaitFor([&] { return ReadHostFile(arrived).size() == take.size(); }));
  EXPECT_TRUE(ReadHostFile(arrived) == take);
  EXPECT_EQ(Get("PC1", "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state"), "done");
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
