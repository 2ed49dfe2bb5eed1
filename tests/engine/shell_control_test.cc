// The engine's control commands, driven the way programs of this computer drive them: "DO"
// envelopes in the post office, carried by the engine on real files of a temporary prefix.
#include "engine/shell_control.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "databank/entries.h"
#include "engine/delivery.h"
#include "engine/membership.h"
#include "engine/post_office.h"
#include "engine/transport/spool.h"
#include "interface_files/queue.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

class ShellControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Write("C:\\Pathbook",
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nORVC PO Input=C:\\Net\\PO.POF\r\n"
            "ORVC Cluster Nodes=C:\\Net\\Nodes\r\nNimbo interface=C:\\Net\\Nimbo.POF\r\n"
            "Orvshell interface=C:\\Net\\Orvshell.POF\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
    p.os().CreateFolders("C:\\Net\\Nodes");
    spool.Join();
    spool.Beat();
    pc2.Join();  // known, but no engine beats for it
  }
  void TearDown() override { testing_support::RemovePrefixFolder(spool_host); }

  // Carries "Shell: <command>" as a program of this computer hands it to the engine.
  void Command(const std::string& command) {
    interface_files::WriteEntry(p.files(), "C:\\Net\\PO.POF",
                                "SET SOURCE = PC1\r\nDO Shell: " + command);
    engine::CarryPostOffice(e);
  }
  std::string Flag(const std::string& node) {
    return databank::Query(p.db(), "C:\\Net\\Nodes\\" + node, "INTERNAL FLAG");
  }
  bool Logged(const std::string& message) {
    std::vector<std::string> log = p.LogMessages("Engine_use.log");
    return std::find(log.begin(), log.end(), message) != log.end();
  }
  std::string TakeTopEntry(const std::string& queue) {
    std::string entry = interface_files::ReadTopEntry(p.files(), queue);
    if (!entry.empty()) interface_files::DeleteTopEntry(p.files(), queue);
    return entry;
  }

  TempPrefix p;
  std::string spool_host = testing_support::MakeTempFolder();
  std::string spool_folder = *p.os().VirtualPathOf(spool_host);
  engine::Spool spool{p.os(), spool_folder, "PC1"};
  engine::Spool pc2{p.os(), spool_folder, "PC2"};
  engine::Engine e{p.computer(), spool};
};

// ID and Remove hold only until membership says otherwise, and Please synchronize asks it at once.
TEST_F(ShellControlTest, NodeCommandsStandUntilMembershipSaysOtherwise) {
  Command("Please synchronize");
  EXPECT_EQ(Flag("PC1"), "EXISTS!");
  EXPECT_FALSE(p.Exists("C:\\Net\\Nodes\\PC2"));
  Command("ID,PC2");
  Command("Remove,PC1");
  EXPECT_EQ(Flag("PC2"), "EXISTS!");
  EXPECT_EQ(Flag("PC1"), "DELETED!");
  Command("Please synchronize");
  EXPECT_EQ(Flag("PC2"), "DELETED!");  // no heartbeat
  EXPECT_EQ(Flag("PC1"), "EXISTS!");
  Command("ID,PC7");
  Command("Remove,PC7");
  EXPECT_EQ(Flag("PC7"), "DELETED!");
  Command("Remove,PC8");
  EXPECT_FALSE(p.Exists("C:\\Net\\Nodes\\PC8"));
  EXPECT_TRUE(Logged("Shell: the node [PC8] is not listed"));
}

TEST_F(ShellControlTest, ANodeNameIsNeverAPathNorOneOfTheNamesThatAreNoNode) {
  for (const char* command : {"ID,..\\Evil", "ID,ORVCREATE.DIR", "ID,0.0.0.0", "ID,", "ID,C:\\Evil",
                              "Remove,..\\..\\STATUS", "ID,a b"}) {
    Command(command);
    std::string name = std::string(command).substr(std::string(command).find(',') + 1);
    EXPECT_TRUE(Logged("Shell: refused the node name [" + name + "]")) << command;
  }
  EXPECT_FALSE(p.Exists("C:\\Net\\Evil"));
  EXPECT_FALSE(p.Exists("C:\\Evil"));
  EXPECT_EQ(p.Read("C:\\STATUS"), "Local ID=PC1\r\n");
}

TEST_F(ShellControlTest, AnswersGoToTheInboxOfAnApplicationHere) {
  // One entry set aside and one message waiting, for the status to count.
  interface_files::WriteEntry(p.files(), "C:\\Net\\PO.POF", "junk");
  pc2.Send("PC1", {engine::MessageKind::kPost, "", {}, ""});
  const std::string status =
      "Status\r\nNode = PC1\r\nTransport = spool " + spool_folder +
      "\r\nLiving nodes = 1\r\nMessages waiting = 1\r\nMessages failing = 0\r\n"
      "Messages set aside = 1\r\nRunning since = 11-12-2005 19:16:05\r\n";
  struct Case {
    const char* command;
    const char* inbox;
    std::string entry;
  } cases[] = {
      {"Send ID List", "C:\\Net\\Orvshell.POF", "SET SOURCE = PC1\r\nID List\r\nPC1\r\n"},
      {"Status,", "C:\\Net\\Orvshell.POF", "SET SOURCE = PC1\r\n" + status},
      {"Status,Nimbo", "C:\\Net\\Nimbo.POF", "SET SOURCE = PC1\r\n" + status},
      {"Return, Nimbo: Echo reply", "C:\\Net\\Nimbo.POF", "SET SOURCE = PC1\r\nEcho reply\r\n"},
  };
  for (const Case& c : cases) {
    Command(c.command);
    EXPECT_EQ(TakeTopEntry(c.inbox), c.entry) << c.command;
  }
  EXPECT_TRUE(Logged("Shell: living nodes [PC1]"));
  Command("Status,Ghost");
  EXPECT_TRUE(Logged("Shell: could not answer [Ghost]: no inbox for [Ghost] here"));
}

TEST_F(ShellControlTest, SendIdMakesThisNodeLiveAgain) {
  spool.Leave();
  ASSERT_FALSE(spool.Alive("PC1", p.os().WallNanoseconds(), engine::kAliveForNs));
  Command("Send ID");
  EXPECT_TRUE(spool.Alive("PC1", p.os().WallNanoseconds(), engine::kAliveForNs));
  EXPECT_TRUE(Logged("Shell: announced [PC1]"));
}

TEST_F(ShellControlTest, CommandsWithoutEffectHereSayWhy) {
  struct Case {
    const char* command;
    const char* logged;
  } cases[] = {
      {"IP,nats://10.0.0.1:4222",
       "Shell: IP is not applicable: this node's cluster meets in a spool"},
      {"IP,nats://a:4222,tls://b:4222",
       "Shell: refused IP [nats://a:4222,tls://b:4222]: not nats://host:port[,...]"},
      {"IP,nats://a:99999", "Shell: refused IP [nats://a:99999]: not nats://host:port[,...]"},
      {"IP,nats://a b:1", "Shell: refused IP [nats://a b:1]: not nats://host:port[,...]"},
      {"IP,", "Shell: refused IP []: not nats://host:port[,...]"},
      {"ORV Plug,x", "Shell: ORV Plug [x] is not supported"},
      {"Reboot", "Shell: unknown command from [PC1]: Reboot"},
  };
  for (const Case& c : cases) {
    Command(c.command);
    EXPECT_TRUE(Logged(c.logged)) << c.command;
  }
  EXPECT_EQ(databank::Query(p.db(), "C:\\Pathbook", "ORVC NATS servers"), "");
}

// The transport vouches that these come from PC2: another node never commands this engine.
TEST_F(ShellControlTest, AShellCommandFromAnotherNodeIsRefused) {
  pc2.Send("PC1", {engine::MessageKind::kText, "", {}, "Shell: ID,PC9"});
  pc2.Send("PC1", {engine::MessageKind::kText, "", {}, "Shell: Send ID List"});
  engine::ReceiveSpool(e);
  EXPECT_FALSE(p.Exists("C:\\Net\\Nodes\\PC9"));
  EXPECT_EQ(p.Read("C:\\Net\\Orvshell.POF"), "");
  EXPECT_TRUE(Logged("Refused a shell command from another node [PC2]: ID,PC9"));
  EXPECT_TRUE(Logged("Refused a shell command from another node [PC2]: Send ID List"));
  EXPECT_TRUE(spool.Waiting().empty());
}

}  // namespace
