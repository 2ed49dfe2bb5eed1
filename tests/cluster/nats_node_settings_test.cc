// A node's settings as an administrator may get them wrong, on a real message server: what cannot
// work ends the engine at once with what to set right; servers that are away are waited for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "support/host_files.h"
#include "support/nats_servers.h"
#include "support/process.h"

namespace {

using testing_support::ReadHostFile;
using testing_support::RunProcess;
using testing_support::WriteHostFile;

constexpr const char* kCluster = "settings";

class NatsNodeSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::NatsServers::Binary().empty()) {
      GTEST_SKIP() << "nats-server is not installed";
    }
    root = testing_support::MakeTempFolder();
    servers = std::make_unique<testing_support::NatsServers>(
        root + "/" + kCluster, kCluster, 1, std::vector<std::string>{"PC1", "PC2"},
        std::vector<std::string>{"--bcrypt-cost", "4"});
  }
  void TearDown() override {
    servers.reset();
    if (!root.empty()) testing_support::RemovePrefixFolder(root);
  }

  std::string Prefix() const { return root + "/PC1"; }
  std::string Log() const { return ReadHostFile(Prefix() + "/drive_c/ORV/Engine/Engine_use.log"); }
  // init of PC1 with the cluster's right arguments, some replaced or added; run in `folder`.
  testing_support::ProcessResult Init(const std::map<std::string, std::string>& changes,
                                      const std::string& folder = "/") const {
    std::map<std::string, std::string> options;
    std::vector<std::string> right = servers->NodeArguments("PC1");
    for (size_t i = 0; i + 1 < right.size(); i += 2) options[right[i]] = right[i + 1];
    for (const auto& [option, value] : changes) options[option] = value;
    std::vector<std::string> command = {"/usr/bin/env", "-C",   folder,   ORV_BINARY, "--prefix",
                                        Prefix(),       "init", "--node", "PC1"};
    for (const auto& [option, value] : options) command.insert(command.end(), {option, value});
    return RunProcess(command);
  }
  std::string Connection() const {
    std::string status = RunProcess({ORV_BINARY, "--prefix", Prefix(), "status-node"}).out;
    size_t start = status.find("connection: ");
    return start == std::string::npos ? "" : status.substr(start, status.find('\n', start) - start);
  }
  // Checks every 50 ms, for 20 s at most.
  template <class Condition>
  bool WaitFor(Condition condition) {
    for (int i = 0; i < 400; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string root;
  std::unique_ptr<testing_support::NatsServers> servers;
};

TEST_F(NatsNodeSettingsTest, AMistakeInANodesSettingsEndsItsEngineAtOnceSayingWhatToSetRight) {
  std::string missing = root + "/missing.password";
  testing_support::ProcessResult refused = Init({{"--password-file", missing}});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "orv: cannot read the password file " + missing +
                             " (--password-file): cannot be opened: No such file or directory\n");

  std::string wrong = root + "/wrong.password";
  WriteHostFile(wrong, "not the password\n");
  std::string gone = root + "/gone.password";
  std::string other = servers->PasswordFile("PC2");
  struct Case {
    const char* mistake;
    std::map<std::string, std::string> changes;
    std::function<void()> after_init;
    std::string says;
  };
  const Case cases[] = {
      {"the password file went after init",
       {{"--password-file", gone}},
       [&] { std::remove(gone.c_str()); },
       "cannot read the password file " + gone +
           " (--password-file): cannot be opened: No such file or directory"},
      {"the password file became a folder after init",
       {{"--password-file", gone}},
       [&] {
         std::remove(gone.c_str());
         mkdir(gone.c_str(), 0700);
       },
       "cannot read the password file " + gone + " (--password-file): not a regular file"},
      {"a wrong password",
       {{"--password-file", wrong}},
       [] {},
       "the message servers refused the user PC1 (--user) and its password file " + wrong +
           " (--password-file): authentication violation"},
      {"another node's password",
       {{"--password-file", other}},
       [] {},
       "the message servers refused the user PC1 (--user) and its password file " + other +
           " (--password-file): authentication violation"},
      {"another node's user",
       {{"--password-file", other}, {"--user", "PC2"}},
       [] {},
       "the message servers do not let PC2 act as the node PC1 of the cluster " +
           std::string(kCluster) +
           " (Permissions Violation for Publish to \"$JS.API.CONSUMER.INFO.ORV_" + kCluster +
           "_PC1.PC1\"): check the node's user (--user PC2) and the cluster's name "
           "(--cluster-name " +
           kCluster + ")"},
      {"a wrong cluster name",
       {{"--cluster-name", "other"}},
       [] {},
       "the message servers do not let PC1 act as the node PC1 of the cluster other (Permissions "
       "Violation for Publish to \"$JS.API.CONSUMER.INFO.ORV_other_PC1.PC1\"): check the node's "
       "user "
       "(--user PC1) and the cluster's name (--cluster-name other)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistake);
    std::filesystem::remove_all(gone);
    WriteHostFile(gone, ReadHostFile(servers->PasswordFile("PC1")));
    testing_support::ProcessResult init = Init(c.changes);
    ASSERT_EQ(init.status, 0) << init.err;
    c.after_init();
    testing_support::ProcessResult engine =
        RunProcess({"/usr/bin/timeout", "30", ORV_BINARY, "--prefix", Prefix(), "engine"});
    EXPECT_EQ(engine.status, 1);
    EXPECT_EQ(engine.err, "orv: " + c.says + "\n");
    EXPECT_NE(Log().find("Stopped: " + c.says), std::string::npos) << Log();
    EXPECT_EQ(Connection(), "connection: not connected: " + c.says + " (when the engine last ran)");
  }
}

// The node's password file is named relative to the folder init runs in, as the set-up's README
// writes it.
TEST_F(NatsNodeSettingsTest, ServersAwayAtTheStartAreWaitedForToldOnceAndJoinedWhenTheyCome) {
  testing_support::ProcessResult init =
      Init({{"--password-file", "PC1.password"}}, root + "/" + kCluster);
  ASSERT_EQ(init.status, 0) << init.err;
  servers->Kill(0);
  std::string errors = root + "/engine.err";
  testing_support::RecordedProcess engine({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>" + errors,
                                           ORV_BINARY, "--prefix", Prefix(), "engine"});
  std::string away = "not connected: no message server answers at " + servers->urls() +
                     "; trying again until they answer";
  ASSERT_TRUE(WaitFor([&] { return Connection() == "connection: " + away; })) << Connection();
  // Long enough for several tries, each told nowhere.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  servers->Start(0);
  ASSERT_TRUE(WaitFor([&] {
    return Connection().starts_with("connection: connected to " + servers->urls() + " since ");
  })) << Connection();
  engine.Signal(SIGTERM);
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(ReadHostFile(errors),
            "orv: " + away.substr(std::string("not connected: ").size()) + "\n");
  std::string log = Log();
  EXPECT_EQ(log.find("trying again"), log.rfind("trying again")) << log;
  EXPECT_NE(log.find("Message servers: connected to " + servers->urls()), std::string::npos) << log;
  EXPECT_EQ(Connection(), "connection: not connected: the engine does not run");
}

}  // namespace
