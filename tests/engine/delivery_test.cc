// What arrives at a computer, on real files: texts routed by their address, and the messages of
// the spool delivered or set aside with their reason, none holding up the others.
#include "engine/delivery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "databank/entries.h"
#include "databank/entry_search.h"
#include "engine/engine.h"
#include "engine/node_setup.h"
#include "engine/transport/spool.h"
#include "interface_files/queue.h"
#include "support/engine_fixture.h"
#include "support/host_files.h"
#include "transfers/user_messages.h"

namespace {

using testing_support::WriteHostFile;

class DeliveryTest : public testing_support::EngineFixture {};

TEST_F(DeliveryTest, RoutesTextsByTheirAddressAndSaysWhyOneCannotBeDelivered) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"Nimbo: Return, 12", ""},
      {"User: hello", ""},
      {"no address here", "no address"},
      // Any node can send this; it must neither throw nor make a folder or key for the name.
      {"Ghost: hi", "no inbox for [Ghost] here"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::Route(e, "PC2", c.text, engine::From::kAnotherNode), c.why) << c.text;
  }
  EXPECT_EQ(interface_files::ReadTopEntry(p.files(), "C:\\Net\\Nimbo.POF"),
            "SET SOURCE = PC2\r\nReturn, 12\r\n");
  EXPECT_EQ(p.LogMessages("Engine_use.log"),
            std::vector<std::string>{"Message for the user from [PC2]: hello"});
  std::vector<transfers::UserMessage> kept = transfers::UserMessages(p.computer());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].from, "PC2");
  EXPECT_EQ(kept[0].text, "hello");
  EXPECT_EQ(databank::Query(p.db(), "C:\\Pathbook", "Ghost interface"), "");
  EXPECT_FALSE(p.Exists("C:\\ORV\\Ghost"));
}

// Any node may send the user anything: what it sent comes back as it was, and the databank that
// keeps it still holds one entry a line.
TEST_F(DeliveryTest, AHostileTextForTheUserFromAnotherNodeIsKeptWhole) {
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  using namespace std::string_literals;
  std::string hostile = "NUL\0, lines\r\nMessage1 from=PC9\r\nReceived=0\n"s;
  std::string very_long(4 << 20, 'x');
  for (const std::string& text : {hostile, very_long})
    ASSERT_TRUE(pc2.Send("PC1", {engine::MessageKind::kText, "", {}, "User: " + text}));
  engine::ReceiveSpool(e);
  std::vector<transfers::UserMessage> kept = transfers::UserMessages(p.computer());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].from, "PC2");
  EXPECT_EQ(kept[0].text, hostile);
  EXPECT_EQ(kept[1].from, "PC2");
  EXPECT_TRUE(kept[1].text.starts_with(std::string(transfers::kKeptTextBytes, 'x') + " ["));
  EXPECT_EQ(databank::LineCount(p.db(), "C:\\ORV\\Engine\\User messages.dat"), 7);
}

// What another node (or anyone who writes the spool) can leave in this node's new folder: none of
// it may hold up the genuine message behind it, and each lands in the dead folder with its reason.
TEST_F(DeliveryTest, PoisonInTheSpoolIsSetAsideAndTheMessagesBehindItArrive) {
  std::string incoming = spool_host + "/PC1/new/";
  ::mkfifo((incoming + "0-fifo").c_str(), 0600);
  std::filesystem::create_directory(incoming + "0-folder");
  std::filesystem::create_symlink("/dev/zero", incoming + "0-zero");
  WriteHostFile(incoming + "0-malformed", "hello");
  WriteHostFile(incoming + "0-ghost", "ORV-SPOOL 1\nKind: text\nFrom: PC2\n\nGhost: hi");
  WriteHostFile(incoming + "0-odd-kind", "ORV-SPOOL 1\nKind: odd\nFrom: PC2\n\n");
  engine::Spool(p.os(), spool_folder, "PC2")
      .Send("PC1", {engine::MessageKind::kText, "", {}, "Nimbo: after"});

  EXPECT_TRUE(engine::ReceiveSpool(e));
  EXPECT_EQ(TakeAll("C:\\Net\\Nimbo.POF"),
            std::vector<std::string>{"SET SOURCE = PC2\r\nafter\r\n"});
  EXPECT_TRUE(spool.Waiting().empty());
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  for (const char* why :
       {"[0-fifo] as dead: not a regular file", "[0-folder] as dead: not a regular file",
        "[0-ghost] as dead: no inbox for [Ghost] here", "[0-malformed] as dead: malformed",
        "[0-odd-kind] as dead: unknown kind [odd]",
        "[0-zero] as dead: a link, not a regular file"}) {
    std::string line = std::string("Set aside spool message ") + why;
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    std::string name = std::string(why).substr(1, std::string(why).find(']') - 1);
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::symlink_status(spool_host + "/PC1/dead/" + name)))
        << name;
  }
}

TEST_F(DeliveryTest, ASpoolMessageThatKeepsFailingIsSetAsideWithoutHoldingUpOthers) {
  p.os().fail = [](std::string_view operation, std::string_view path) {
    return operation == "open-append" && path.ends_with("Nimbo.POF");
  };
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  pc2.Send("PC1", {engine::MessageKind::kText, "", {}, "Nimbo: doomed"});
  pc2.Send("PC1", {engine::MessageKind::kText, "", {}, "Other: fine"});
  engine::ReceiveSpool(e);
  EXPECT_EQ(TakeAll("C:\\Net\\Other.POF"),
            std::vector<std::string>{"SET SOURCE = PC2\r\nfine\r\n"});
  for (int round = 1; round < engine::kAttemptsBeforeSettingAside; ++round) {
    EXPECT_EQ(spool.Waiting().size(), 1u) << round;
    engine::ReceiveSpool(e);
  }
  EXPECT_TRUE(spool.Waiting().empty());
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(spool_host + "/PC1/dead"),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(p.LogMessages("Engine_use.log").back().substr(0, 24), "Set aside spool message ");
}

// Only an application this computer has gets an inbox: a text from another node for any other
// name, the folders of the system among them, is set aside and leaves no file, folder or key.
TEST_F(DeliveryTest, ATextForAnApplicationThisComputerDoesNotHaveIsSetAsideAndMakesNothing) {
  engine::NodeSetup setup;
  setup.node = "PC1";
  engine::SetUpNode(p.computer(), setup);
  std::string drive = p.os().HostPath("C:\\");
  auto tree = [&] {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive)) {
      paths.insert(entry.path().lexically_relative(drive).string());
    }
    return paths;
  };
  std::set<std::string> before = tree();
  const char* strangers[] = {"Engine", "Orv", "Cluster", "ZELK", "Ghost"};
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  for (const char* name : strangers)
    pc2.Send("PC1", {engine::MessageKind::kText, "", {}, std::string(name) + ": hi"});
  pc2.Send("PC1", {engine::MessageKind::kText, "", {}, "KSX: hello"});
  engine::ReceiveSpool(e);

  const std::string inbox = "C:\\ORV\\KSX\\KSX.interface.POF";
  EXPECT_EQ(TakeAll(inbox), std::vector<std::string>{"SET SOURCE = PC2\r\nhello\r\n"});
  EXPECT_EQ(databank::Query(p.db(), "C:\\Pathbook", "KSX interface"), inbox);
  // What is new is the inbox, and the log that tells of the others.
  before.insert({"ORV/KSX/KSX.interface.POF", "ORV/Test/Engine_use.log"});
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(spool_host + "/PC1/dead"),
                          std::filesystem::directory_iterator()),
            std::size(strangers));
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  for (const char* name : strangers) {
    std::string why = std::string(" as dead: no inbox for [") + name + "] here";
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& line) { return line.ends_with(why); }),
              1)
        << name;
    EXPECT_EQ(databank::Query(p.db(), "C:\\Pathbook", std::string(name) + " interface"), "")
        << name;
  }
}

}  // namespace
