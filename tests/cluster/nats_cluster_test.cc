// A cluster of three computers that share no folder: they meet on three message servers, which
// the test configures with orv cluster-config, starts, and stops by their process ids.
#include <arpa/inet.h>
#include <nats/nats.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <thread>

#include "support/cluster_fixture.h"
#include "support/host_files.h"
#include "support/nats_cluster_fixture.h"
#include "support/nats_raw_client.h"
#include "support/nats_servers.h"
#include "support/test_certificates.h"

namespace {

using testing_support::ReadHostFile;
using testing_support::RunProcess;

constexpr int kServers = 3;
constexpr const char* kCluster = "servers";

using RawClient = testing_support::NatsRawClient;
using testing_support::PasswordIn;

using NatsClusterTest = testing_support::NatsClusterFixture;

// The servers know each node only by a hash of its password, and every node still connects.
TEST_F(NatsClusterTest, NodesKnownToTheServersOnlyByHashAnswerSearchesOfEachKind) {
  for (int k = 1; k <= kServers; ++k) {
    std::string conf = config + "/server" + std::to_string(k) + ".conf";
    EXPECT_EQ(std::filesystem::status(conf).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << conf;
    std::string text = ReadHostFile(conf);
    EXPECT_NE(text.find("password: \"$2a$04$"), std::string::npos) << conf;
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
  std::string first_server = nats_servers->urls().substr(0, nats_servers->urls().find(','));
  RawClient pc2(first_server, "PC2", PasswordIn(nats_servers->PasswordFile("PC2")), "_INBOX_PC2");
  ASSERT_EQ(pc2.status, NATS_OK);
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
    natsStatus status = js_Publish(nullptr, pc2.js, subject.c_str(), message.data(),
                                   static_cast<int>(message.size()), &publish, nullptr);
    EXPECT_EQ(status == NATS_OK, c.accepted) << c.sender << ": " << natsStatus_GetText(status);
  }

  std::string inbox = Drive("PC1") + "/ORV/Nimbo/Nimbo.interface.POF";
  ASSERT_TRUE(WaitFor([&] { return ReadHostFile(inbox).find("genuine") != std::string::npos; }));
  EXPECT_NE(ReadHostFile(inbox).find("SET SOURCE = PC2\r\ngenuine"), std::string::npos);
  EXPECT_EQ(ReadHostFile(inbox).find("forged"), std::string::npos);
}

// A node's password lets it use its own stream and consumer, look at the streams and read the
// buckets, never make, change or remove a stream, a bucket or a consumer, its own included, nor
// take another node's messages. The servers answer what it may ask, and what it reads of another
// node tells it nothing of that node's host.
TEST_F(NatsClusterTest, ANodeCanNeitherShapeNorRemoveTheStoresItUsesNorLearnAnotherHost) {
  std::string first_server = nats_servers->urls().substr(0, nats_servers->urls().find(','));
  RawClient pc2(first_server, "PC2", PasswordIn(nats_servers->PasswordFile("PC2")), "_INBOX_PC2");
  ASSERT_EQ(pc2.status, NATS_OK);
  const std::string api = "$JS.API.";
  const std::string own = std::string("ORV_") + kCluster + "_PC2";
  const std::string other = std::string("ORV_") + kCluster + "_PC1";
  const std::string joined = std::string("KV_ORV_") + kCluster + "_joined";
  const std::string alive = std::string("KV_ORV_") + kCluster + "_alive";
  const std::string refused[] = {
      api + "STREAM.CREATE." + own,
      api + "STREAM.UPDATE." + own,
      api + "STREAM.DELETE." + other,
      api + "STREAM.PURGE." + own,
      api + "STREAM.CREATE.ORV_mine",
      api + "STREAM.CREATE." + alive,
      api + "STREAM.UPDATE." + alive,
      api + "STREAM.DELETE." + joined,
      api + "STREAM.MSG.GET." + other,
      api + "CONSUMER.CREATE." + alive,
      api + "CONSUMER.CREATE." + alive + ".spy",
      api + "CONSUMER.DURABLE.CREATE." + joined + ".spy",
      api + "CONSUMER.DURABLE.CREATE." + own + ".spy",
      api + "CONSUMER.CREATE." + own + ".PC2.orv." + kCluster + ".PC2.*",
      api + "CONSUMER.CREATE." + other + ".PC1.orv." + kCluster + ".PC1.*",
      api + "CONSUMER.DELETE." + own + ".PC2",
      api + "CONSUMER.MSG.NEXT." + other + ".PC1",
  };
  for (const std::string& subject : refused) {
    EXPECT_FALSE(pc2.Answered(subject, "{}", 300)) << subject;
  }
  EXPECT_TRUE(pc2.Answered(api + "STREAM.INFO." + own, "", 5000)) << "what a node may ask";
  EXPECT_TRUE(pc2.Answered(api + "CONSUMER.INFO." + own + ".PC2", "", 5000));

  // What it reads of another node tells it whether that node lives, and nothing of its host.
  for (const std::string& bucket : {joined.substr(3), alive.substr(3)}) {
    kvStore* kv = nullptr;
    kvEntry* entry = nullptr;
    ASSERT_EQ(js_KeyValue(&kv, pc2.js, bucket.c_str()), NATS_OK) << bucket;
    ASSERT_EQ(kvStore_Get(&entry, kv, "PC1"), NATS_OK) << bucket;
    std::string value(static_cast<const char*>(kvEntry_Value(entry)),
                      static_cast<size_t>(kvEntry_ValueLen(entry)));
    EXPECT_EQ(value.find(root), std::string::npos) << bucket << ": " << value;
    EXPECT_EQ(value.find('/'), std::string::npos) << bucket << ": " << value;
    EXPECT_EQ(value.find(std::to_string(engines["PC1"]->pid())), std::string::npos) << value;
    kvEntry_Destroy(entry);
    kvStore_Destroy(kv);
  }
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

// The chunks of a download are on their way in a window, the texts behind them wait until the
// window is stored: a server that dies under both loses none of either and reorders no text.
TEST_F(NatsClusterTest, AServerKilledWhileAFileAndTextsFlowLosesNothingAndKeepsTheTextsInOrder) {
  ExpectTextsInOrderAndAWholeFileWhile(300, [&] { nats_servers->Kill(0); });
}

TEST_F(NatsClusterTest, ATerminalSearchFindsWhatOrvGetFetches) {
  ExpectATerminalSearchToFindWhatOrvGetFetches();
}

TEST_F(NatsClusterTest, ANodeWithManyMatchingFilesAnswersWithTheRowsOfTheTable) {
  ExpectANodeWithManyMatchingFilesToAnswerWithTheRowsOfTheTable();
}

TEST_F(NatsClusterTest, AnEngineKilledInTheMiddleOfASearchStillDeliversEveryItemOnce) {
  ExpectEveryItemOnceWhileAnEngineIsKilledAndRestarted();
}

TEST_F(NatsClusterTest, ADownloadWhoseServerIsKilledHalfWayResumesAndArrivesWhole) {
  ExpectADownloadToResumeAfterItsServerWasKilled();
}

TEST_F(NatsClusterTest, TextsArriveOnceAndInOrderHoweverOftenTheReceivingEngineIsKilled) {
  ExpectEveryTextOnceWhileTheReceiverIsKilled(3000, 40);
}

TEST_F(NatsClusterTest, SearchesAreAnsweredWhileAnotherNodeFloodsTheSearcher) {
  ExpectSearchesAnsweredDuringAFlood(5000, 5);
}

TEST_F(NatsClusterTest, ADownloadCancelledHalfWayEndsWithNothingLeft) {
  ExpectACancelledDownloadToLeaveNothing();
}

// What a client that says `said` in clear on a port of 127.0.0.1 hears: all until the server
// closes, or five seconds pass.
std::string PlainTalk(int port, const std::string& said) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval wait{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string heard;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, said.data(), said.size(), MSG_NOSIGNAL) >= 0) {
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      heard.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  return heard;
}

// Three servers on this host that speak TLS alone, with the certificate that an authority of the
// test signed, and nodes made as the README says, which check the servers against it.
class NatsTlsClusterTest : public testing_support::ClusterFixture {
 protected:
  void SetUp() override {
    if (testing_support::NatsServers::Binary().empty())
      GTEST_SKIP() << "nats-server is not installed";
    if (testing_support::InstalledProgram("openssl").empty())
      GTEST_SKIP() << "openssl is not installed";
    root = testing_support::MakeTempFolder();
    certificates_folder = testing_support::MakeTempFolder();
    certificates = testing_support::MakeTestCertificates(certificates_folder, {"127.0.0.1"});
    config = root + "/" + kCluster;
    std::vector<std::string> options = {
        "--bcrypt-cost",  "4",        "--tls-cert",   certificates.cert, "--tls-key",
        certificates.key, "--tls-ca", certificates.ca};
    testing_support::NatsLaunchers launchers;
    // As root, the servers run as a user of their own, as a service runs them: they get no further
    // than what orv cluster-config handed to that user.
    const passwd* user = getpwnam("nobody");
    std::string setpriv = testing_support::InstalledProgram("setpriv");
    if (geteuid() == 0 && user && !setpriv.empty()) {
      options.insert(options.end(), {"--server-user", "nobody"});
      launchers.servers = {{setpriv, "--reuid=" + std::to_string(user->pw_uid),
                            "--regid=" + std::to_string(user->pw_gid), "--clear-groups"}};
      std::filesystem::permissions(root, std::filesystem::perms::others_exec,
                                   std::filesystem::perm_options::add);
    }
    nats_servers = std::make_unique<testing_support::NatsServers>(
        config, kCluster, kServers, std::vector<std::string>{"PC1", "PC2", "PC3", "PC4"}, options,
        launchers);
    StartCluster();
  }
  void TearDown() override {
    ClusterFixture::TearDown();
    nats_servers.reset();
    if (!certificates_folder.empty()) testing_support::RemovePrefixFolder(certificates_folder);
  }
  std::vector<std::string> TransportArguments(const std::string& node) override {
    return nats_servers->ReadmeArguments(node);
  }

  std::string certificates_folder;
  testing_support::TestCertificates certificates;
  std::string config;
  std::unique_ptr<testing_support::NatsServers> nats_servers;
};

TEST_F(NatsTlsClusterTest, SearchesAndADownloadOfSeveralChunksGoOverTls) {
  ExpectEachKindOfSearchAnsweredByEveryNode("3500");
  ExpectARemoteHitOfSeveralChunksToArriveByteForByte();
}

// The nodes' port of every server says that it speaks TLS alone, the routes' port says nothing
// before a TLS handshake, and a client that goes on in clear, with a password that would let it
// in, is sent away unanswered.
TEST_F(NatsTlsClusterTest, NoPortOfAnyServerTalksInClear) {
  const std::string password = PasswordIn(nats_servers->PasswordFile("PC1"));
  const std::string said =
      "CONNECT {\"verbose\":false,\"user\":\"PC1\",\"pass\":\"" + password + "\"}\r\nPING\r\n";
  for (int k = 1; k <= kServers; ++k) {
    std::string text = ReadHostFile(config + "/server" + std::to_string(k) + ".conf");
    std::regex listen("listen: \"127\\.0\\.0\\.1:([0-9]+)\"");
    std::vector<int> ports;  // the nodes', then the routes'
    for (std::sregex_iterator at(text.begin(), text.end(), listen), end; at != end; ++at) {
      ports.push_back(std::stoi((*at)[1]));
    }
    ASSERT_EQ(ports.size(), 2u) << text;
    std::string nodes_port = PlainTalk(ports[0], said);
    EXPECT_TRUE(nodes_port.starts_with("INFO ")) << nodes_port;
    EXPECT_NE(nodes_port.find("\"tls_required\":true"), std::string::npos) << nodes_port;
    EXPECT_EQ(nodes_port.find("PONG"), std::string::npos) << nodes_port;
    EXPECT_EQ(PlainTalk(ports[1], said), "");
  }
}

// A node that has not the cluster's authority, or has another, cannot check the servers'
// certificate: its engine gets no further than saying so.
TEST_F(NatsTlsClusterTest, ANodeWithoutTheClustersAuthorityIsRefusedAndSaysWhy) {
  std::vector<std::string> readme = TransportArguments("PC4");
  ASSERT_GE(readme.size(), 2u);
  ASSERT_EQ(readme[readme.size() - 2], "--tls-ca");
  std::vector<std::string> without(readme.begin(), readme.end() - 2);
  std::vector<std::string> other = without;
  other.insert(other.end(), {"--tls-ca", certificates.other_ca});
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string advice;
  } cases[] = {
      {"no authority", without,
       "give the node the authority of the servers' certificates with orv init ... --tls-ca FILE"},
      {"another authority", other,
       "is their certificate signed by the authority " + certificates.other_ca +
           " (--tls-ca), and made for the address in --nats?"}};
  for (const Case& c : cases) {
    std::string prefix = root + "/" + c.what;
    std::vector<std::string> init = {ORV_BINARY, "--prefix", prefix, "init", "--node", "PC4"};
    init.insert(init.end(), c.arguments.begin(), c.arguments.end());
    ASSERT_EQ(RunProcess(init).status, 0) << c.what;
    // A mistake in the settings ends the engine at once; the time-out only guards the test.
    testing_support::ProcessResult engine =
        RunProcess({"/usr/bin/timeout", "30", ORV_BINARY, "--prefix", prefix, "engine"});
    EXPECT_EQ(engine.status, 1) << c.what;
    EXPECT_TRUE(engine.err.starts_with("orv: TLS with the message servers failed (SSL Error ("))
        << c.what << ": " << engine.err;
    EXPECT_NE(engine.err.find("unable to get local issuer certificate"), std::string::npos)
        << c.what << ": " << engine.err;
    EXPECT_TRUE(engine.err.ends_with(c.advice + "\n")) << c.what << ": " << engine.err;
    EXPECT_EQ(ReadHostFile(prefix + "/drive_c/ORV/Engine/Engine_use.log").find("started"),
              std::string::npos)
        << c.what;
  }
}

// One server that orv cluster-config configured (with a small quota of 50 messages from one node
// to another), whose stores the administrator has not made yet, and two computers made nodes of
// it whose engines are not started.
class NatsSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::NatsServers::Binary().empty())
      GTEST_SKIP() << "nats-server is not installed";
    root = testing_support::MakeTempFolder();
    servers = std::make_unique<testing_support::NatsServers>(
        root + "/" + kCluster, kCluster, 1, std::vector<std::string>{"PC1", "PC2", "PC3"},
        std::vector<std::string>{"--pair-messages", "50"}, testing_support::NatsLaunchers{}, false);
    for (const char* node : {"PC1", "PC2", "PC3"}) {
      std::vector<std::string> init = {ORV_BINARY, "--prefix", Prefix(node),
                                       "init",     "--node",   node};
      for (const std::string& argument : servers->NodeArguments(node)) init.push_back(argument);
      ASSERT_EQ(RunProcess(init).status, 0);
    }
  }
  void TearDown() override {
    engines.clear();
    servers.reset();
    if (!root.empty()) testing_support::RemovePrefixFolder(root);
  }
  std::string Prefix(const std::string& node) { return root + "/" + node; }
  testing_support::ProcessResult Engine() {
    return RunProcess({"/usr/bin/timeout", "30", ORV_BINARY, "--prefix", Prefix("PC1"), "engine"});
  }
  // Checks every 20 ms, for 20 s at most.
  template <class Condition>
  bool WaitFor(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string root;
  std::unique_ptr<testing_support::NatsServers> servers;
  std::map<std::string, std::unique_ptr<testing_support::BackgroundProcess>> engines;
};

TEST_F(NatsSetUpTest, AnEngineRefusesStoresThatAreMissingOrNotTheProjectsAndSetUpMendsThem) {
  testing_support::ProcessResult missing = Engine();
  EXPECT_EQ(missing.status, 1);
  const std::string stream = std::string("ORV_") + kCluster + "_PC1";
  EXPECT_EQ(missing.err.substr(missing.err.rfind("orv: ")),
            "orv: the stream " + stream +
                " is missing: the administrator makes it with orv cluster-setup\n");

  // What an earlier version made: one stream for every node, which the nodes' own streams
  // cannot stand beside.
  RawClient admin(servers->urls(), "orv.admin", servers->AdminPassword(), nullptr);
  ASSERT_EQ(admin.status, NATS_OK);
  {
    std::string earlier = std::string("ORV_") + kCluster;
    std::string all = std::string("orv.") + kCluster + ".>";
    const char* subjects[] = {all.c_str()};
    jsStreamConfig config;
    jsStreamConfig_Init(&config);
    config.Name = earlier.c_str();
    config.Subjects = subjects;
    config.SubjectsLen = 1;
    ASSERT_EQ(js_AddStream(nullptr, admin.js, &config, nullptr, nullptr), NATS_OK);
    RawClient pc2(servers->urls(), "PC2", PasswordIn(servers->PasswordFile("PC2")), "_INBOX_PC2");
    ASSERT_EQ(pc2.Publish(std::string("orv.") + kCluster + ".PC1.PC2", "left", "x"), NATS_OK);
  }
  testing_support::ProcessResult made = servers->SetUp();
  ASSERT_EQ(made.status, 0) << made.err;
  for (std::string line :
       {std::string("removed the stream ORV_") + kCluster +
            " of an earlier version, with 1 message(s) waiting in it",
        "made the stream " + stream + ": orv." + kCluster +
            ".PC1.*, 1 replica(s), at most 268435456 bytes, messages of at most 393216 bytes, 50 "
            "messages waiting from one sender",
        "made the consumer PC1 of " + stream + ": pulled, orv." + kCluster + ".PC1.*",
        std::string("entries live 5000 ms")}) {
    EXPECT_NE(made.out.find(line), std::string::npos) << line << "\n" << made.out;
  }

  std::string subject = std::string("orv.") + kCluster + ".PC1.*";
  std::string alive_name = std::string("KV_ORV_") + kCluster + "_alive";
  std::string alive_subject = std::string("$KV.ORV_") + kCluster + "_alive.>";
  // What a node that reached the servers first could have made, had it been allowed to.
  struct Case {
    const char* what;
    std::function<void(jsStreamConfig&, jsRePublish&)> shape;
    bool bucket;
    const char* told;
  } cases[] = {
      {"a republish",
       [](jsStreamConfig& c, jsRePublish& r) {
         r.Source = ">";
         r.Destination = "spy.>";
         c.RePublish = &r;
       },
       false, "it republishes its messages"},
      {"another retention",
       [](jsStreamConfig& c, jsRePublish&) { c.Retention = js_InterestPolicy; }, false,
       "retention is not work queue"},
      {"heartbeats that never expire", [](jsStreamConfig& c, jsRePublish&) { c.MaxAge = 0; }, true,
       "its entries live 0 ms, not 5000"},
  };
  for (const Case& c : cases) {
    const char* name = c.bucket ? alive_name.c_str() : stream.c_str();
    const char* subjects[] = {c.bucket ? alive_subject.c_str() : subject.c_str()};
    jsStreamInfo* info = nullptr;
    ASSERT_EQ(js_GetStreamInfo(&info, admin.js, name, nullptr, nullptr), NATS_OK) << c.what;
    jsStreamConfig config = *info->Config;
    config.Subjects = subjects;
    jsRePublish republish;
    jsRePublish_Init(&republish);
    c.shape(config, republish);
    ASSERT_EQ(js_DeleteStream(admin.js, name, nullptr, nullptr), NATS_OK) << c.what;
    ASSERT_EQ(js_AddStream(nullptr, admin.js, &config, nullptr, nullptr), NATS_OK) << c.what;
    jsStreamInfo_Destroy(info);

    testing_support::ProcessResult refused = Engine();
    EXPECT_EQ(refused.status, 1) << c.what;
    EXPECT_NE(refused.err.find(std::string("is not as orv cluster-setup makes it: ") + c.told),
              std::string::npos)
        << c.what << ": " << refused.err;
    testing_support::ProcessResult mended = servers->SetUp();
    EXPECT_EQ(mended.status, 0) << mended.err;
    EXPECT_NE(mended.out.find(std::string(name) + " anew, where " + c.told) == std::string::npos
                  ? mended.out.find(std::string(name) + ", where " + c.told)
                  : 0,
              std::string::npos)
        << c.what << ": " << mended.out;
  }

  // A consumer that pushes what it takes to a subject of its own, wherever that leads.
  ASSERT_EQ(js_DeleteConsumer(admin.js, stream.c_str(), "PC1", nullptr, nullptr), NATS_OK);
  jsConsumerConfig push;
  jsConsumerConfig_Init(&push);
  push.Durable = "PC1";
  push.FilterSubject = subject.c_str();
  push.AckPolicy = js_AckExplicit;
  push.DeliverSubject = "_INBOX_PC2.spy";
  ASSERT_EQ(js_AddConsumer(nullptr, admin.js, stream.c_str(), &push, nullptr, nullptr), NATS_OK);
  testing_support::ProcessResult pushing = Engine();
  EXPECT_EQ(pushing.status, 1);
  EXPECT_NE(pushing.err.find("the consumer PC1 of " + stream +
                             " is not as orv cluster-setup makes it: it pushes its messages to "
                             "_INBOX_PC2.spy"),
            std::string::npos)
      << pushing.err;
  testing_support::ProcessResult mended = servers->SetUp();
  EXPECT_NE(mended.out.find("made the consumer PC1 of " + stream +
                            " anew, where it pushes its messages to _INBOX_PC2.spy"),
            std::string::npos)
      << mended.out;

  testing_support::ProcessResult again = servers->SetUp();
  EXPECT_NE(again.out.find("the stream " + stream + " is right"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("the consumer PC1 of " + stream + " is right"), std::string::npos)
      << again.out;
}

// Each sender has its quota of messages waiting in a node's stream: a node that floods another
// fills its own quota, and its next message is refused, while what it sends elsewhere still goes;
// a name that is no node's has no stream, and nothing sent to it is kept.
// A text of an engine that meets a full quota waits beside its post office, while its texts for
// other nodes go, and arrives once the receiver has taken what filled it.
TEST_F(NatsSetUpTest, AFloodFillsOnlyItsOwnQuotaAndAnEnginesTextWaitsItsTurn) {
  ASSERT_EQ(servers->SetUp().status, 0);
  for (const char* node : {"PC1", "PC2", "PC3"}) {
    engines[node] = std::make_unique<testing_support::BackgroundProcess>(
        std::vector<std::string>{ORV_BINARY, "--prefix", Prefix(node), "engine"});
  }
  std::string pc1_log = Prefix("PC1") + "/drive_c/ORV/Engine/Engine_use.log";
  std::string pc2_log = Prefix("PC2") + "/drive_c/ORV/Engine/Engine_use.log";
  ASSERT_TRUE(WaitFor([&] {
    for (const char* node : {"PC1", "PC2", "PC3"}) {
      std::string log = ReadHostFile(Prefix(node) + "/drive_c/ORV/Engine/Engine_use.log");
      if (log.find("started") == std::string::npos) return false;
    }
    return true;
  }));
  kill(engines["PC1"]->pid(), SIGSTOP);

  RawClient pc2(servers->urls(), "PC2", PasswordIn(servers->PasswordFile("PC2")), "_INBOX_PC2");
  ASSERT_EQ(pc2.status, NATS_OK);
  jsErrCode refused = static_cast<jsErrCode>(0);
  auto publish = [&](const std::string& to, int number) {
    std::string subject = std::string("orv.") + kCluster + "." + to + ".PC2";
    std::string message = "ORV-SPOOL 1\nKind: text\nFrom: PC2\n\nGhost: " + std::to_string(number);
    refused = static_cast<jsErrCode>(0);
    return pc2.Publish(subject, "PC2-flood-" + to + "-" + std::to_string(number), message,
                       &refused);
  };
  int sent = 0;
  while (sent < 60 && publish("PC1", sent) == NATS_OK) ++sent;
  EXPECT_EQ(sent, 50);
  EXPECT_NE(publish("PC1", sent), NATS_OK);
  EXPECT_EQ(refused, JSStreamStoreFailedErr);
  EXPECT_EQ(publish("PC3", 0), NATS_OK);
  EXPECT_EQ(publish("GHOST", 0), NATS_NO_RESPONDERS);

  ASSERT_EQ(RunProcess({ORV_BINARY, "--prefix", Prefix("PC2"), "send", "PC2", "PC1",
                        "Nimbo: after the flood"})
                .status,
            0);
  EXPECT_TRUE(WaitFor([&] {
    return ReadHostFile(pc2_log).find("the messages waiting for PC1 fill their quota") !=
           std::string::npos;
  }));
  for (const char* text : {"Nimbo: second for PC1", "Nimbo: meanwhile"}) {
    std::string to = std::string(text).ends_with("PC1") ? "PC1" : "PC3";
    ASSERT_EQ(RunProcess({ORV_BINARY, "--prefix", Prefix("PC2"), "send", "PC2", to, text}).status,
              0);
  }
  EXPECT_TRUE(WaitFor([&] {
    return ReadHostFile(Prefix("PC3") + "/drive_c/ORV/Nimbo/Nimbo.interface.POF")
               .find("meanwhile") != std::string::npos;
  }));
  kill(engines["PC1"]->pid(), SIGCONT);
  std::string inbox = Prefix("PC1") + "/drive_c/ORV/Nimbo/Nimbo.interface.POF";
  EXPECT_TRUE(
      WaitFor([&] { return ReadHostFile(inbox).find("second for PC1") != std::string::npos; }));
  std::string arrived = ReadHostFile(inbox);
  EXPECT_LT(arrived.find("after the flood"), arrived.find("second for PC1"));
  EXPECT_TRUE(WaitFor([&] {
    return ReadHostFile(pc2_log).find("The texts that waited for [PC1] have all gone") !=
           std::string::npos;
  }));
}

// What nobody takes stays within bounds: a node that sends to names that are no node's stores
// nothing, a message larger than the servers take is refused before it is sent, and a node's
// stream holds one sender's quota at most. What a node cannot handle is set aside, and the folder
// it is set aside in keeps only the newest.
TEST_F(NatsSetUpTest, WhatNoNodeTakesStaysWithinItsBounds) {
  ASSERT_EQ(servers->SetUp().status, 0);
  std::string stream = std::string("ORV_") + kCluster + "_PC1";
  RawClient pc2(servers->urls(), "PC2", PasswordIn(servers->PasswordFile("PC2")), "_INBOX_PC2");
  ASSERT_EQ(pc2.status, NATS_OK);
  auto publish = [&](const std::string& to, const std::string& id, const std::string& body) {
    return pc2.Publish(std::string("orv.") + kCluster + "." + to + ".PC2", id, body);
  };
  std::string kilobyte(1024, 'g');
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(publish("GHOST" + std::to_string(i % 40), "PC2-ghost-" + std::to_string(i), kilobyte),
              NATS_NO_RESPONDERS)
        << i;
  }
  EXPECT_EQ(publish("PC1", "PC2-huge", std::string(1 << 20, 'h')), NATS_MAX_PAYLOAD);
  RawClient admin(servers->urls(), "orv.admin", servers->AdminPassword(), nullptr);
  ASSERT_EQ(admin.status, NATS_OK);
  jsAccountInfo* account = nullptr;
  ASSERT_EQ(js_GetAccountInfo(&account, admin.js, nullptr, nullptr), NATS_OK);
  // The buckets of the nodes and their heartbeats hold a few small values, and nothing else.
  EXPECT_LE(static_cast<int64_t>(account->Store), 64 * 1024);
  jsAccountInfo_Destroy(account);

  engines["PC1"] = std::make_unique<testing_support::BackgroundProcess>(
      std::vector<std::string>{ORV_BINARY, "--prefix", Prefix("PC1"), "engine"});
  std::string unhandled(300 * 1024, 'u');
  // The quota holds 50 of them at a time: each waits until PC1 has taken the ones before.
  for (int i = 0; i < 80; ++i) {
    std::string id = "PC2-unhandled-" + std::to_string(i);
    EXPECT_TRUE(WaitFor([&] { return publish("PC1", id, unhandled) == NATS_OK; })) << i;
    jsStreamInfo* info = nullptr;
    ASSERT_EQ(js_GetStreamInfo(&info, admin.js, stream.c_str(), nullptr, nullptr), NATS_OK);
    EXPECT_LE(info->State.Msgs, 50u);
    jsStreamInfo_Destroy(info);
  }
  std::string log = Prefix("PC1") + "/drive_c/ORV/Engine/Engine_use.log";
  auto set_aside = [&] { return testing_support::CountInHostFile(log, "as dead: malformed"); };
  EXPECT_TRUE(WaitFor([&] { return set_aside() == 80; })) << set_aside();
  int64_t kept_bytes = 0;
  int kept = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(Prefix("PC1") + "/drive_c/ORV/Engine/Dead messages")) {
    kept_bytes += static_cast<int64_t>(file.file_size());
    ++kept;
  }
  EXPECT_LE(kept_bytes, 16 << 20);
  EXPECT_LT(kept, 80);
  EXPECT_NE(ReadHostFile(log).find("Dropped the dead message"), std::string::npos);
}

}  // namespace
