// What one node can do to the others on the message servers with its own password, on a client
// that is no engine, as a hostile or broken peer would: it fills no more than its own share of the
// servers' storage, deafens no other node, makes no consumer, and has the servers publish nowhere
// it may not.
#include <nats/nats.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/host_files.h"
#include "support/nats_cluster_fixture.h"
#include "support/nats_raw_client.h"

namespace {

using testing_support::NatsRawClient;
using testing_support::PasswordIn;
using testing_support::ReadHostFile;

class NatsSharesTest : public testing_support::NatsClusterFixture {
 protected:
  std::string Subject(const std::string& to, const std::string& from) const {
    return std::string("orv.") + kCluster + "." + to + "." + from;
  }
  std::string Inbox(const std::string& node) const {
    return std::string("ORV_") + kCluster + "_" + node;
  }
  // A text as an engine sends it, from PC3 to an application.
  static std::string Text(const std::string& text) {
    return "ORV-SPOOL 1\nKind: text\nFrom: PC3\n\n" + text;
  }
  // The resident memory of every server, in kilobytes.
  int64_t ServersMemory() const {
    int64_t kilobytes = 0;
    for (size_t k = 0; k < kServers; ++k) {
      std::ifstream status("/proc/" + std::to_string(nats_servers->Pid(k)) + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) kilobytes += std::stoll(line.substr(6));
      }
    }
    return kilobytes;
  }
};

// PC3 sends the largest messages the servers take to names that are no node's, and to PC2 until
// its quota there is full, while PC2's window takes nothing off its inbox: the names store
// nothing, PC2's stream holds PC3's quota and no more, PC2's engine still takes PC1's text at
// once, and PC2 answers PC1's search.
TEST_F(NatsSharesTest, AFloodFillsOnlyTheSendersShareAndDeafensNoNode) {
  NatsRawClient pc3(FirstServer(), "PC3", PasswordIn(nats_servers->PasswordFile("PC3")),
                    "_INBOX_PC3");
  ASSERT_EQ(pc3.status, NATS_OK);
  EXPECT_EQ(pc3.Publish(Subject("PC2", "PC3"), "PC3-mebibyte", std::string(1 << 20, 'm')),
            NATS_MAX_PAYLOAD);
  const std::string largest = Text("Nimbo: " + std::string(380 << 10, 'f'));
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(pc3.Publish(Subject("GHOST" + std::to_string(i), "PC3"), "PC3-g" + std::to_string(i),
                          largest),
              NATS_NO_RESPONDERS);
  }
  // PC2's window, which takes the texts off its inbox, is held: what fills it waits in the stream.
  kill(processes[0].pid(), SIGSTOP);
  jsErrCode refused = static_cast<jsErrCode>(0);
  int stored = 0;
  while (stored < 1000 && pc3.Publish(Subject("PC2", "PC3"), "PC3-f" + std::to_string(stored),
                                      largest, &refused) == NATS_OK) {
    ++stored;
  }
  EXPECT_LT(stored, 1000);
  EXPECT_EQ(refused, JSStreamStoreFailedErr);

  NatsRawClient admin(FirstServer(), "orv.admin", nats_servers->AdminPassword(), nullptr);
  ASSERT_EQ(admin.status, NATS_OK);
  jsStreamInfo* info = nullptr;
  ASSERT_EQ(js_GetStreamInfo(&info, admin.js, Inbox("PC2").c_str(), nullptr, nullptr), NATS_OK);
  EXPECT_EQ(info->State.Msgs, 64u);
  EXPECT_LE(info->State.Bytes, 64u * (384 << 10));
  jsStreamInfo_Destroy(info);

  ASSERT_EQ(Orv("PC1", {"send", "PC1", "PC2", "User: honest"}).status, 0);
  std::string pc2_log = Drive("PC2") + "/ORV/Engine/Engine_use.log";
  EXPECT_TRUE(WaitFor([&] {
    return ReadHostFile(pc2_log).find("Message for the user from [PC1]: honest") !=
           std::string::npos;
  })) << ReadHostFile(pc2_log).substr(0, 3000);
  // Once PC2's window takes its inbox again, it answers PC1's search behind the flood it holds.
  kill(processes[0].pid(), SIGCONT);
  testing_support::ProcessResult found =
      Orv("PC1", {"search", "--budget", "30000", "--category", "Audio", "PC2"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.err, "1 hit from 1 node. Asked 3 nodes: PC1, PC2, PC3 answered\n");
}

// A node may make no consumer at all: 30,000 requests for one, of every kind, including ones that
// would push to another node's inbox, to the servers' API or to a bucket, are refused, and leave
// the servers' memory and their consumers as they were.
TEST_F(NatsSharesTest, NoNodeMakesAConsumerNorHasTheServersPushWhereItChooses) {
  NatsRawClient admin(FirstServer(), "orv.admin", nats_servers->AdminPassword(), nullptr);
  ASSERT_EQ(admin.status, NATS_OK);
  int64_t before = ServersMemory();
  NatsRawClient pc3(FirstServer(), "PC3", PasswordIn(nats_servers->PasswordFile("PC3")),
                    "_INBOX_PC3");
  ASSERT_EQ(pc3.status, NATS_OK);
  const std::string api = "$JS.API.CONSUMER.";
  const std::string alive = std::string("KV_ORV_") + kCluster + "_alive";
  const std::string own = Inbox("PC3");
  const std::string targets[] = {"_INBOX_PC1.x", "$JS.API.STREAM.DELETE." + Inbox("PC1"),
                                 std::string("$KV.ORV_") + kCluster + "_alive.PC1"};
  for (int i = 0; i < 30000; ++i) {
    const std::string& target = targets[i % 3];
    std::string body = "{\"stream_name\":\"" + own + "\",\"config\":{\"deliver_subject\":\"" +
                       target + "\",\"ack_policy\":\"none\"}}";
    std::string subject;
    switch (i % 4) {
      case 0:
        subject = api + "CREATE." + alive;
        break;
      case 1:
        subject = api + "CREATE." + own + ".PC3." + Subject("PC3", "*");
        break;
      case 2:
        subject = api + "DURABLE.CREATE." + own + ".c" + std::to_string(i);
        break;
      default:
        subject = api + "CREATE." + own;
        break;
    }
    ASSERT_EQ(natsConnection_PublishRequestString(pc3.connection, subject.c_str(),
                                                  "_INBOX_PC3.answers", body.c_str()),
              NATS_OK);
  }
  ASSERT_EQ(natsConnection_FlushTimeout(pc3.connection, 10000), NATS_OK);
  // The servers said no to each, and kept the client connected.
  const char* said = nullptr;
  EXPECT_EQ(natsConnection_GetLastError(pc3.connection, &said), NATS_NOT_PERMITTED);
  EXPECT_FALSE(natsConnection_IsClosed(pc3.connection));

  for (const std::string& stream : {Inbox("PC1"), Inbox("PC2"), Inbox("PC3"), Inbox("PC4"), alive,
                                    std::string("KV_ORV_") + kCluster + "_joined"}) {
    jsStreamInfo* info = nullptr;
    ASSERT_EQ(js_GetStreamInfo(&info, admin.js, stream.c_str(), nullptr, nullptr), NATS_OK);
    EXPECT_EQ(info->State.Consumers, stream.starts_with("KV_") ? 0 : 1) << stream;
    jsStreamInfo_Destroy(info);
  }
  int64_t after = ServersMemory();
  EXPECT_LE(after, before + before / 10) << before << " KiB before, " << after << " KiB after";
}

// Texts for applications PC1 does not have, names of its system's own folders among them, make no
// inbox there: each is set aside among the dead messages, of which PC1 keeps only the newest.
TEST_F(NatsSharesTest, TextsForApplicationsThatAreNotHereEndAmongTheBoundedDeadMessages) {
  NatsRawClient pc3(FirstServer(), "PC3", PasswordIn(nats_servers->PasswordFile("PC3")),
                    "_INBOX_PC3");
  ASSERT_EQ(pc3.status, NATS_OK);
  const char* names[] = {"Engine", "Orv", "Cluster", "Invented"};
  constexpr int kTexts = 120;
  for (int i = 0; i < kTexts; ++i) {
    std::string app = names[i % 4];
    // Beyond its quota, each waits until PC1 has taken some.
    ASSERT_TRUE(WaitFor(
        [&] {
          return pc3.Publish(Subject("PC1", "PC3"), "PC3-app-" + std::to_string(i),
                             Text(app + ": number " + std::to_string(i))) == NATS_OK;
        },
        1500));
  }
  std::string log = Drive("PC1") + "/ORV/Engine/Engine_use.log";
  auto set_aside = [&] { return testing_support::CountInHostFile(log, "as dead: no inbox for ["); };
  EXPECT_TRUE(WaitFor([&] { return set_aside() == kTexts; }, 1500)) << set_aside();
  for (const char* name : names) {
    std::string app(name);
    EXPECT_NE(ReadHostFile(log).find("no inbox for [" + app + "] here"), std::string::npos) << app;
    EXPECT_FALSE(
        std::filesystem::exists(Drive("PC1") + "/ORV/" + app + "/" + app + ".interface.POF"))
        << app;
  }
  int kept = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(Drive("PC1") + "/ORV/Engine/Dead messages")) {
    kept += file.is_regular_file();
  }
  EXPECT_EQ(kept, 100);
}

}  // namespace
