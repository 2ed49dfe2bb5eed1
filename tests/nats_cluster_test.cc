// A cluster of three computers that share no folder: they meet on three message servers, which
// the test configures with orv cluster-config, starts, and stops by their process ids.
#include <nats/nats.h>

#include <filesystem>
#include <thread>

#include "support/cluster_fixture.h"
#include "support/host_files.h"
#include "support/nats_servers.h"

namespace {

using testing_support::ReadHostFile;

constexpr int kServers = 3;
constexpr const char* kCluster = "servers";

class NatsClusterTest : public testing_support::ClusterFixture {
 protected:
  void SetUp() override {
    if (testing_support::NatsServers::Binary().empty())
      GTEST_SKIP() << "nats-server is not installed";
    root = testing_support::MakeTempFolder();
    config = root + "/" + kCluster;
    nats_servers = std::make_unique<testing_support::NatsServers>(
        config, kCluster, kServers, std::vector<std::string>{"PC1", "PC2", "PC3"});
    StartCluster();
  }
  void TearDown() override {
    ClusterFixture::TearDown();
    nats_servers.reset();
  }
  std::vector<std::string> TransportArguments(const std::string& node) override {
    return nats_servers->NodeArguments(node);
  }

  std::string config;
  std::unique_ptr<testing_support::NatsServers> nats_servers;
};

// The servers know each node only by a hash of its password, and every node still connects.
TEST_F(NatsClusterTest, NodesKnownToTheServersOnlyByHashAnswerSearchesOfEachKind) {
  for (int k = 1; k <= kServers; ++k) {
    std::string conf = config + "/server" + std::to_string(k) + ".conf";
    EXPECT_EQ(std::filesystem::status(conf).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << conf;
    std::string text = ReadHostFile(conf);
    EXPECT_NE(text.find("password: \"$2a$10$"), std::string::npos) << conf;
    for (const char* node : testing_support::kClusterNodes) {
      std::string password = ReadHostFile(nats_servers->PasswordFile(node));
      ASSERT_GT(password.size(), 1u) << node;
      password.pop_back();
      EXPECT_EQ(text.find(password), std::string::npos) << node << "'s password is in " << conf;
    }
  }
  ExpectEachKindOfSearchAnsweredByEveryNode("3500");
}

// The server vouches for the sender: a node that publishes on the subject of another sender is
// refused, while its own subject carries the same text.
TEST_F(NatsClusterTest, ANodePublishingAsAnotherIsRefused) {
  std::string password = ReadHostFile(nats_servers->PasswordFile("PC2"));
  password.pop_back();
  natsOptions* options = nullptr;
  natsConnection* connection = nullptr;
  jsCtx* js = nullptr;
  ASSERT_EQ(natsOptions_Create(&options), NATS_OK);
  std::string first_server = nats_servers->urls().substr(0, nats_servers->urls().find(','));
  natsOptions_SetURL(options, first_server.c_str());
  natsOptions_SetUserInfo(options, "PC2", password.c_str());
  natsOptions_SetCustomInboxPrefix(options, "_INBOX_PC2");
  ASSERT_EQ(natsConnection_Connect(&connection, options), NATS_OK);
  ASSERT_EQ(natsConnection_JetStream(&js, connection, nullptr), NATS_OK);
  struct Case {
    const char* sender;
    const char* text;
    bool accepted;
  } cases[] = {{"PC3", "Nimbo: forged", false}, {"PC2", "Nimbo: genuine", true}};
  for (const Case& c : cases) {
    std::string subject = std::string("orv.") + kCluster + ".PC1." + c.sender;
    std::string message =
        std::string("ORV-SPOOL 1\nKind: text\nFrom: ") + c.sender + "\n\n" + c.text;
    jsPubOptions publish;
    jsPubOptions_Init(&publish);
    publish.MaxWait = 2000;
    std::string id = std::string(c.sender) + "-test";
    publish.MsgId = id.c_str();
    natsStatus status = js_Publish(nullptr, js, subject.c_str(), message.data(),
                                   static_cast<int>(message.size()), &publish, nullptr);
    EXPECT_EQ(status == NATS_OK, c.accepted) << c.sender << ": " << natsStatus_GetText(status);
  }
  jsCtx_Destroy(js);
  natsConnection_Destroy(connection);
  natsOptions_Destroy(options);

  std::string inbox = Drive("PC1") + "/ORV/Nimbo/Nimbo.interface.POF";
  ASSERT_TRUE(WaitFor([&] { return ReadHostFile(inbox).find("genuine") != std::string::npos; }));
  EXPECT_NE(ReadHostFile(inbox).find("SET SOURCE = PC2\r\ngenuine"), std::string::npos);
  EXPECT_EQ(ReadHostFile(inbox).find("forged"), std::string::npos);
}

// Moved by its shell to one server of the cluster, a node goes on answering searches, and keeps
// that server for its next start; servers that do not answer leave it where it was.
TEST_F(NatsClusterTest, TheShellMovesANodeToOtherServers) {
  std::string last_server = nats_servers->urls().substr(nats_servers->urls().rfind(',') + 1);
  ASSERT_EQ(Orv("PC2", {"shell", "IP", "nats://127.0.0.1:1"}).status, 0);
  ASSERT_EQ(Orv("PC2", {"shell", "IP", last_server}).status, 0);
  // Carried after the two moves, in the order written.
  testing_support::ProcessResult status = Orv("PC2", {"shell", "--wait", "60000", "Status"});
  EXPECT_NE(status.out.find("\nTransport = NATS " + last_server + "\n"), std::string::npos)
      << status.err << status.out;
  EXPECT_EQ(Get("PC2", "C:\\Pathbook", "ORVC NATS servers"), last_server);
  std::string log = ReadHostFile(Drive("PC2") + "/ORV/Engine/Engine_use.log");
  EXPECT_NE(log.find("Shell: the servers [nats://127.0.0.1:1] did not answer"), std::string::npos)
      << log;
  ExpectEachKindOfSearchAnsweredByEveryNode("3500");
}

TEST_F(NatsClusterTest, AServerKilledInTheMiddleOfASearchLosesNoItemAndRepeatsNone) {
  std::thread kill([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    nats_servers->Kill(0);
  });
  // While the servers that are left choose new leaders, no server answers for some seconds.
  std::vector<std::string> out =
      Window({"select Audio", "find", "run 20000", "status", "rows", "down", "rows", "quit"});
  kill.join();
  ExpectEverySongOnce({out.begin() + 3, out.begin() + 7});
}

TEST_F(NatsClusterTest, AnEngineKilledInTheMiddleOfASearchStillDeliversEveryItemOnce) {
  ExpectEveryItemOnceWhileAnEngineIsKilledAndRestarted();
}

TEST_F(NatsClusterTest, ADownloadWhoseServerIsKilledHalfWayResumesAndArrivesWhole) {
  ExpectADownloadToResumeAfterItsServerWasKilled();
}

TEST_F(NatsClusterTest, ADownloadCancelledHalfWayEndsWithNothingLeft) {
  ExpectACancelledDownloadToLeaveNothing();
}

}  // namespace
