// The engine's parts on real files: spool messages, envelopes, routing, the search service's
// hits and posts, checksums and the repair of the STATUS databank.
#include "engine/engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "databank/entries.h"
#include "databank/entry_search.h"
#include "databank/serials.h"
#include "engine/delivery.h"
#include "engine/file_chunks.h"
#include "engine/inbox_delivery.h"
#include "engine/membership.h"
#include "engine/node_setup.h"
#include "engine/post_office.h"
#include "engine/remote_files.h"
#include "engine/repair.h"
#include "engine/search_service.h"
#include "engine/transfer_service.h"
#include "engine/carrying_id.h"
#include "engine/transport/message_format.h"
#include "engine/transport/spool.h"
#include "interface_files/queue.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"
#include "transfers/transfer_list.h"

namespace {

using testing_support::TempPrefix;
using testing_support::WriteHostFile;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Write("C:\\Pathbook",
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nNimbo interface=C:\\Net\\Nimbo.POF\r\n"
            "Other interface=C:\\Net\\Other.POF\r\nORVC PO Input=C:\\Net\\PO.POF\r\n"
            "ORVC Data variables=C:\\Net\\Data.dat\r\nNimbo file data=C:\\Nimbo.dat\r\n"
            "System Information=C:\\Info.dat\r\nZELK_COMM=C:\\ZELK\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
    p.os().CreateFolders("C:\\Net");
    // The engine's own folder, which holds its records, as on every node.
    p.os().CreateFolders("C:\\ORV\\Engine");
    spool.Join();
    engine::Spool(p.os(), spool_folder, "PC2").Join();
  }
  void TearDown() override { testing_support::RemovePrefixFolder(spool_host); }

  // Takes every entry out of a queue.
  std::vector<std::string> TakeAll(const std::string& queue) {
    std::vector<std::string> entries;
    for (std::string entry; !(entry = interface_files::ReadTopEntry(p.files(), queue)).empty();) {
      entries.push_back(entry);
      interface_files::DeleteTopEntry(p.files(), queue);
    }
    return entries;
  }

  static constexpr const char* kPostOffice = "C:\\Net\\PO.POF";
  static constexpr const char* kDeadLetters = "C:\\Net\\Dead letters.POF";

  TempPrefix p;
  std::string spool_host = testing_support::MakeTempFolder();
  std::string spool_folder = *p.os().VirtualPathOf(spool_host);
  engine::Spool spool{p.os(), spool_folder, "PC1"};
  engine::Engine e{p.computer(), spool};
};

TEST(EnvelopeTest, ReadsTheTwoLinesThePostOfficeHolds) {
  struct Case {
    const char* entry;
    bool valid;
    const char* destination;
    const char* text;
  } cases[] = {
      {"SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: Return, 12\r\n", true, "PC2", "Nimbo: Return, 12"},
      {"SET SOURCE = PC1\r\nDO Shell: Send ID\r\n", true, "", "Shell: Send ID"},
      {"SET SOURCE = PC1\r\nSENDTO [PC2] two\r\nlines\r\n", true, "PC2", "two\r\nlines"},
      {"SET SOURCE = PC1\r\nHELLO\r\n", false, "", ""},
      {"Nimbo: Return, 12\r\n", false, "", ""},
      {"SET SOURCE = PC1\r\nSENDTO [PC2 no close\r\n", false, "", ""},
  };
  for (const Case& c : cases) {
    std::optional<engine::Envelope> envelope = engine::ParseEnvelope(c.entry);
    ASSERT_EQ(envelope.has_value(), c.valid) << c.entry;
    if (!c.valid) continue;
    EXPECT_EQ(envelope->source, "PC1");
    EXPECT_EQ(envelope->destination, c.destination);
    EXPECT_EQ(envelope->text, c.text);
  }
}

TEST_F(EngineTest, RoutesTextsByTheirAddressAndSaysWhyOneCannotBeDelivered) {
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
TEST_F(EngineTest, AHostileTextForTheUserFromAnotherNodeIsKeptWhole) {
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  using namespace std::string_literals;
  std::string hostile = "NUL\0, lines\r\nMessage1 from=PC9\r\nReceived=0\n"s;
  std::string very_long(4 << 20, 'x');
  for (const std::string& text : {hostile, very_long})
    ASSERT_TRUE(pc2.Send("PC1", {"text", "", {}, "User: " + text}));
  engine::ReceiveSpool(e);
  std::vector<transfers::UserMessage> kept = transfers::UserMessages(p.computer());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].from, "PC2");
  EXPECT_EQ(kept[0].text, hostile);
  EXPECT_EQ(kept[1].from, "PC2");
  EXPECT_TRUE(kept[1].text.starts_with(std::string(transfers::kKeptTextBytes, 'x') + " ["));
  EXPECT_EQ(databank::LineCount(p.db(), "C:\\ORV\\Engine\\User messages.dat"), 7);
}

TEST_F(EngineTest, PostOfficeCarriesEveryEnvelopeOnceAndInOrderAndSetsAsideTheRest) {
  for (const char* text :
       {"SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: a", "junk",
        "SET SOURCE = PC1\r\nSENDTO [PC9] Nimbo: b", "SET SOURCE = PC1\r\nDO Ghost: hi",
        "SET SOURCE = PC1\r\nDO Nimbo: here"}) {
    interface_files::WriteEntry(p.files(), kPostOffice, text);
  }
  EXPECT_TRUE(engine::CarryPostOffice(e));
  EXPECT_EQ(p.Read(kPostOffice), "");
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  ASSERT_EQ(pc2.Waiting().size(), 1u);
  std::string problem;
  EXPECT_EQ(pc2.Read(pc2.Waiting()[0], problem)->body, "Nimbo: a");
  EXPECT_EQ(interface_files::ReadTopEntry(p.files(), "C:\\Net\\Nimbo.POF"),
            "SET SOURCE = PC1\r\nhere\r\n");
  EXPECT_EQ(TakeAll(kDeadLetters),
            (std::vector<std::string>{"junk\r\n", "SET SOURCE = PC1\r\nSENDTO [PC9] Nimbo: b\r\n",
                                      "SET SOURCE = PC1\r\nDO Ghost: hi\r\n"}));
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Set aside [SET SOURCE = PC1 / DO Ghost: hi] in [C:\\Net\\Dead "
                      "letters.POF]: no inbox for [Ghost] here"),
            log.end());
}

TEST_F(EngineTest, AnIdleEngineWakesForEachOfItsWorkSourcesAndNothingElse) {
  p.os().CreateFolders("C:\\ZELK");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool wakes;
  } cases[] = {
      {"a post-office entry",
       [&] { interface_files::WriteEntry(p.files(), kPostOffice, "SET SOURCE = PC1\r\nDO x"); },
       true},
      {"a spool message",
       [&] {
         engine::Spool(p.os(), spool_folder, "PC2").Send("PC1", {"text", "", {}, "x"});
       },
       true},
      {"a ZELK request", [&] { p.Write("C:\\ZELK\\1", "request"); }, true},
      {"another queue beside the post office",
       [&] { interface_files::WriteEntry(p.files(), "C:\\Net\\Other.POF", "x"); }, false},
  };
  platform::FolderWatch watch;
  watch.WaitOn(engine::WorkSources(e));
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(watch.Rest(std::chrono::milliseconds(0)), c.wakes) << c.what;
  }
}

// An engine killed after sending its top entry and before taking it off the queue sends it again
// when it restarts: under the same id, so the cluster keeps one copy.
TEST_F(EngineTest, ATextIsCarriedUnderOneIdUntilItLeavesTheQueue) {
  const std::string record = "C:\\Carrying id";
  const std::string entry = "SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: a\r\n";
  std::string id = engine::CarryingId(p.os(), record).For(entry);
  EXPECT_EQ(engine::CarryingId(p.os(), record).For(entry), id);
  engine::CarryingId after_restart(p.os(), record);
  EXPECT_NE(after_restart.For(entry + "x"), id);
  after_restart.Forget();
  // The same bytes sent again later are a text of their own.
  EXPECT_NE(after_restart.For(entry), id);
}

// A heartbeat missed once may be a read while a server fails over; one that stays away marks
// its node gone.
TEST_F(EngineTest, ANodeIsGoneOnceItsHeartbeatStaysAwayForARound) {
  databank::Set(p.db(), "C:\\Pathbook", "ORVC Cluster Nodes", "C:\\Nodes");
  p.os().CreateFolders("C:\\Nodes");
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  pc2.Beat();
  engine::KeepMembership(e, true);
  EXPECT_EQ(databank::Query(p.db(), "C:\\Nodes\\PC2", "INTERNAL FLAG"), "EXISTS!");
  pc2.Leave();
  engine::KeepMembership(e, true);
  EXPECT_EQ(databank::Query(p.db(), "C:\\Nodes\\PC2", "INTERNAL FLAG"), "EXISTS!");
  p.clock().Advance(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::nanoseconds(engine::kBeatEveryNs)));
  engine::KeepMembership(e, true);
  EXPECT_EQ(databank::Query(p.db(), "C:\\Nodes\\PC2", "INTERNAL FLAG"), "DELETED!");
}

// A failure that may pass (a full disk under one inbox) is tried again a few times, in order,
// before the entry is set aside; then the entries behind it go on.
TEST_F(EngineTest, APostOfficeEntryThatKeepsFailingIsSetAsideAfterAFewTries) {
  p.os().fail = [](std::string_view operation, std::string_view path) {
    return operation == "open-append" && path.ends_with("Nimbo.POF");
  };
  interface_files::WriteEntry(p.files(), kPostOffice, "SET SOURCE = PC2\r\nDO Nimbo: doomed");
  interface_files::WriteEntry(p.files(), kPostOffice, "SET SOURCE = PC2\r\nDO Other: fine");
  for (int round = 1; round < engine::kAttemptsBeforeSettingAside; ++round) {
    engine::CarryPostOffice(e);
    EXPECT_EQ(p.Read("C:\\Net\\Other.POF"), "") << round;
  }
  engine::CarryPostOffice(e);
  EXPECT_EQ(TakeAll("C:\\Net\\Other.POF"),
            std::vector<std::string>{"SET SOURCE = PC2\r\nfine\r\n"});
  EXPECT_EQ(TakeAll(kDeadLetters),
            std::vector<std::string>{"SET SOURCE = PC2\r\nDO Nimbo: doomed\r\n"});
  EXPECT_EQ(p.Read(kPostOffice), "");
}

// A text larger than the transport carries would fail however often it was tried: it is set aside
// at the first try with the reason, and the texts behind it go on.
TEST_F(EngineTest, APostOfficeTextTooBigForTheTransportIsSetAsideAtOnce) {
  engine::Spool narrow(p.os(), spool_folder, "PC1", 4096);
  engine::Engine limited(p.computer(), narrow);
  std::string big = "SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: " + std::string(5000, 'x');
  interface_files::WriteEntry(p.files(), kPostOffice, big);
  interface_files::WriteEntry(p.files(), kPostOffice, "SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: a");
  EXPECT_TRUE(engine::CarryPostOffice(limited));
  EXPECT_EQ(p.Read(kPostOffice), "");
  EXPECT_EQ(TakeAll(kDeadLetters), std::vector<std::string>{big + "\r\n"});
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  ASSERT_EQ(pc2.Waiting().size(), 1u);
  std::string problem;
  EXPECT_EQ(pc2.Read(pc2.Waiting()[0], problem)->body, "Nimbo: a");
  std::string set_aside = p.LogMessages("Engine_use.log")[0];
  EXPECT_TRUE(set_aside.find("letters.POF]: 50") != std::string::npos &&
              set_aside.ends_with(" bytes is more than the spool takes (4096)"))
      << set_aside;
}

// What another node (or anyone who writes the spool) can leave in this node's new folder: none of
// it may hold up the genuine message behind it, and each lands in the dead folder with its reason.
TEST_F(EngineTest, PoisonInTheSpoolIsSetAsideAndTheMessagesBehindItArrive) {
  std::string incoming = spool_host + "/PC1/new/";
  ::mkfifo((incoming + "0-fifo").c_str(), 0600);
  std::filesystem::create_directory(incoming + "0-folder");
  std::filesystem::create_symlink("/dev/zero", incoming + "0-zero");
  WriteHostFile(incoming + "0-malformed", "hello");
  WriteHostFile(incoming + "0-ghost", "ORV-SPOOL 1\nKind: text\nFrom: PC2\n\nGhost: hi");
  WriteHostFile(incoming + "0-odd-kind", "ORV-SPOOL 1\nKind: odd\nFrom: PC2\n\n");
  engine::Spool(p.os(), spool_folder, "PC2").Send("PC1", {"text", "", {}, "Nimbo: after"});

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

TEST_F(EngineTest, ASpoolMessageThatKeepsFailingIsSetAsideWithoutHoldingUpOthers) {
  p.os().fail = [](std::string_view operation, std::string_view path) {
    return operation == "open-append" && path.ends_with("Nimbo.POF");
  };
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  pc2.Send("PC1", {"text", "", {}, "Nimbo: doomed"});
  pc2.Send("PC1", {"text", "", {}, "Other: fine"});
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
TEST_F(EngineTest, ATextForAnApplicationThisComputerDoesNotHaveIsSetAsideAndMakesNothing) {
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
  for (const char* name : strangers) pc2.Send("PC1", {"text", "", {}, std::string(name) + ": hi"});
  pc2.Send("PC1", {"text", "", {}, "KSX: hello"});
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

TEST_F(EngineTest, FindsOneHitPerMatchingEntry) {
  p.Write("C:\\Nimbo.dat",
          "FileName1=orv://PC1/C:\\a.mp3\r\nDescribtion1=Audio "
          "song\r\nFileName2=orv://PC1/C:\\b.txt\r\n"
          "Describtion2=Text\r\nOther=audio\r\nFileName3=orv://PC1/C:\\audio.wav\r\n"
          // A file that went is marked beside its entry: the mark is no entry of its own.
          "Missing2=orv://PC1/C:\\b.txt\r\n");
  p.Write("C:\\STATUS",
          "Local ID=PC1\r\nNimbo path=C:\\N.EXE\r\nNimbo ID=Search engine\r\n"
          "KSX path=C:\\K.EXE\r\nKSX running=No\r\nGhost running=Yes\r\n");
  p.Write("C:\\Info.dat",
          "INTERNAL FLAG = EXISTS!\r\nTDS = 10:00:00 12-13-2026\r\nProcessors=2\r\n"
          "Memory=24105 MB\r\n");
  struct Case {
    const char* databank;
    const char* path;
    const char* text;
    std::vector<std::string> hits;
  } cases[] = {
      {"Nimbo file data",
       "C:\\Nimbo.dat",
       "AUDIO",
       {"FileName1=orv://PC1/C:\\a.mp3", "FileName3=orv://PC1/C:\\audio.wav"}},
      {"Nimbo file data",
       "C:\\Nimbo.dat",
       "",
       {"FileName1=orv://PC1/C:\\a.mp3", "FileName2=orv://PC1/C:\\b.txt",
        "FileName3=orv://PC1/C:\\audio.wav"}},
      {"Nimbo file data", "C:\\Nimbo.dat", "missing", {}},
      {"STATUS", "C:\\STATUS", "engine", {"Nimbo path=C:\\N.EXE"}},
      {"status", "C:\\STATUS", "", {"KSX path=C:\\K.EXE", "Nimbo path=C:\\N.EXE"}},
      {"System information", "C:\\Info.dat", "", {"Processors", "Memory"}},
      {"System information", "C:\\Info.dat", "mb", {"Memory"}},
      {"Nimbo file data", "C:\\None.dat", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::FindHits(e, c.databank, c.path, c.text), c.hits)
        << c.databank << " " << c.text;
  }
}

TEST_F(EngineTest, ReadsCollectionKeysOfAnyLengthAsTheFourSeriesAndANumber) {
  // Entry 7 is a hit when the key before "needle" belongs to it.
  const std::string digits(1 << 20, '9');
  struct Case {
    std::string key;
    bool entry7;
  } cases[] = {
      {"Describtion7", true},
      {"DESCRIBTION7", true},
      {"size7", true},
      {"Modified07", true},
      {"FileName7", true},
      // Only the first nine digits count.
      {"Size000000007" + digits, true},
      {"Size0000000007", false},
      {"Size", false},
      {"Size7x", false},
      {"xSize7", false},
      {"Size 7", false},
      {"Size-7", false},
      {"Sizes7", false},
      {"Description7", false},
      {"Size000000007" + digits + "x", false},
      {std::string(1 << 20, 'S'), false},
  };
  for (const Case& c : cases) {
    p.Write("C:\\Nimbo.dat", "FileName7=u\r\n" + c.key + "=needle\r\n");
    std::vector<std::string> hits = {"FileName7=u"};
    if (!c.entry7) hits.clear();
    EXPECT_EQ(engine::FindHits(e, "Nimbo file data", "C:\\Nimbo.dat", "needle"), hits)
        << c.key.substr(0, 20);
  }
}

// Names and descriptions match without regard to case in every script.
TEST_F(EngineTest, ASearchIgnoresTheCaseOfEveryLetter) {
  p.Write("C:\\Nimbo.dat",
          "FileName1=orv://PC1/C:\\Überblick.pdf\r\nFileName2=orv://PC1/C:\\café.txt\r\n"
          "FileName3=orv://PC1/C:\\東京タワー.jpg\r\nFileName4=orv://PC1/C:\\plain.txt\r\n"
          "Describtion4=ΣΟΦΙΑ\r\nFileName5=orv://PC1/C:\\bad\xff\xfe.bin\r\n");
  struct Case {
    const char* text;
    std::vector<std::string> hits;
  } cases[] = {
      {"überblick", {"FileName1=orv://PC1/C:\\Überblick.pdf"}},
      {"CAFÉ", {"FileName2=orv://PC1/C:\\café.txt"}},
      {"東京", {"FileName3=orv://PC1/C:\\東京タワー.jpg"}},
      {"σοφια", {"FileName4=orv://PC1/C:\\plain.txt"}},
      {"\xff\xfe", {"FileName5=orv://PC1/C:\\bad\xff\xfe.bin"}},
      {"\xdf\xbf", {}},  // a stray byte is no letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::FindHits(e, "Nimbo file data", "C:\\Nimbo.dat", c.text), c.hits) << c.text;
  }
}

TEST_F(EngineTest, SearchPostsItsAnswerAndRefusesOtherDatabanks) {
  p.Write("C:\\Nimbo.dat", "FileName1=orv://PC1/C:\\a.mp3\r\n");
  engine::Search(e, "PC1", "Standard, Nimbo, Nimbo file data,a.mp3");
  EXPECT_EQ(p.Read("C:\\Net\\Data.dat"),
            "Nimbo file data searching completed=YES\r\n"
            "PC1's Nimbo file data search request=Standard, Nimbo, Nimbo file data,a.mp3\r\n"
            "PC1's Nimbo file data search result1=FileName1=orv://PC1/C:\\a.mp3\r\n"
            "PC1's Nimbo file data search response=YES\r\n");
  // The next answer replaces the hits of the one before, however many it had.
  engine::Search(e, "PC1", "Standard, Nimbo, Nimbo file data,nothing like it");
  EXPECT_EQ(p.Read("C:\\Net\\Data.dat"),
            "Nimbo file data searching completed=YES\r\n"
            "PC1's Nimbo file data search request=Standard, Nimbo, Nimbo file data,nothing like "
            "it\r\n"
            "PC1's Nimbo file data search response=YES\r\n");
  engine::Search(e, "PC1", "Standard, Nimbo, ORVC Spool,");
  engine::Search(e, "PC1", "Standard, Nimbo");
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  EXPECT_EQ(log[2], "Refused a search of [ORVC Spool] from [PC1]");
  EXPECT_EQ(log[3], "Refused a malformed search request from [PC1]: [Standard, Nimbo]");
}

TEST_F(EngineTest, PostsWriteOnlyTheSendersOwnAnswer) {
  // Hits of an earlier answer of PC2's, and of a node whose name ends as PC2's does.
  p.Write("C:\\Net\\Data.dat",
          "MYPC2's STATUS search result1=Ruzidi path=C:\\R.EXE\r\n"
          "PC2's STATUS search result1=Old path=C:\\O.EXE\r\n"
          "PC2's STATUS search result2=Older path=C:\\P.EXE\r\n");
  engine::ApplyPost(e, {"post",
                        "PC2",
                        {},
                        "PC2's STATUS search request=Standard, Nimbo, STATUS,\n"
                        "PC2's STATUS search response=YES\nPC3's STATUS search response=YES\n"
                        "Nimbo running=No\nSTATUS searching completed=NO\n"});
  EXPECT_EQ(p.Read("C:\\Net\\Data.dat"),
            "MYPC2's STATUS search result1=Ruzidi path=C:\\R.EXE\r\n"
            "PC2's STATUS search request=Standard, Nimbo, STATUS,\r\n"
            "PC2's STATUS search response=YES\r\nSTATUS searching completed=NO\r\n");
  EXPECT_EQ(p.LogMessages("Engine_use.log"),
            std::vector<std::string>{"Refused 2 lines of a search answer from [PC2], the first "
                                     "for the key [PC3's STATUS search response]"});
}

// The collection of PC1 with `entries` entries whose URLs are `url_length` bytes long, each
// holding "Many".
std::string ManyEntries(int entries, size_t url_length) {
  std::string bytes;
  for (int n = 1; n <= entries; ++n) {
    std::string url = "orv://PC1/C:\\Many " + std::to_string(n) + " ";
    url += std::string(url_length - url.size(), 'x');
    bytes += "FileName" + std::to_string(n) + "=" + url + "\r\nDescribtion" + std::to_string(n) +
             "=Audio\r\n";
  }
  return bytes;
}

// An answer holds no more hits than a searcher's table files, nor more bytes than every cluster's
// servers carry, and says how many it found; a whole one says nothing of the sort.
TEST_F(EngineTest, AnAnswerOfManyHitsIsCutAndSaysHowManyThereWere) {
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  struct Case {
    int entries;
    size_t url_length;
    int sent;            // hits in the answer
    const char* in_all;  // its word of how many there were
  } cases[] = {
      {101, 60, 101, ""}, {20000, 60, 101, "20000"}, {300, 2000, 23, "300"},  // as many as fit
  };
  for (const Case& c : cases) {
    p.Write("C:\\Nimbo.dat", ManyEntries(c.entries, c.url_length));
    engine::Search(e, "PC2", "Standard, Nimbo, Nimbo file data,many");
    std::vector<std::string> waiting = pc2.Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    std::string problem;
    std::optional<engine::SpoolMessage> answer = pc2.Read(waiting[0], problem);
    ASSERT_TRUE(answer) << problem;
    pc2.Remove(waiting[0]);
    EXPECT_LE(engine::FormatMessage(*answer).size(), 64u * 1024) << c.entries;

    // Filed as PC2's engine files it (this computer's data variables stand in for PC2's).
    engine::ApplyPost(e, *answer);
    EXPECT_EQ(
        databank::NextSerial(p.db(), "C:\\Net\\Data.dat", "PC1's Nimbo file data search result"),
        c.sent + 1)
        << c.entries;
    EXPECT_EQ(
        databank::Query(p.db(), "C:\\Net\\Data.dat", "PC1's Nimbo file data search results in all"),
        c.in_all);
    EXPECT_EQ(databank::Query(p.db(), "C:\\Net\\Data.dat", "PC1's Nimbo file data search response"),
              "YES");
  }
}

// An answer the transport cannot carry is dropped with one record: the search was handled, and is
// neither tried again nor set aside.
TEST_F(EngineTest, ASearchAnswerTooBigForTheTransportIsDroppedOnce) {
  engine::Spool narrow(p.os(), spool_folder, "PC1", 1024);
  engine::Engine limited(p.computer(), narrow);
  p.Write("C:\\Nimbo.dat", ManyEntries(50, 60));
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  pc2.Send("PC1", {"text", "", {}, "Trawlix: Standard, Nimbo, Nimbo file data,many"});
  engine::ReceiveSpool(limited);
  EXPECT_TRUE(narrow.Waiting().empty());
  EXPECT_TRUE(std::filesystem::is_empty(spool_host + "/PC1/dead"));
  EXPECT_TRUE(pc2.Waiting().empty());
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) {
                            return line.starts_with("Could not answer the search of [PC2]: ") &&
                                   line.ends_with(" bytes is more than the spool takes (1024)");
                          }),
            1);
}

// However many hits an answer holds (an engine that does not cut its answers sends them all), it
// is filed as the Sets of its lines one after another would file it.
TEST_F(EngineTest, AnAnswerOfManyLinesIsFiledWhole) {
  p.Write("C:\\Net\\Data.dat",
          "PC3's STATUS search response=YES\r\nPC2's Nimbo file data search result9000=stale\r\n");
  std::string body = "PC2's Nimbo file data search request=Standard, Nimbo, Nimbo file data,\n";
  for (int n = 1; n <= 5000; ++n) {
    body += "PC2's Nimbo file data search result" + std::to_string(n) + "=FileName" +
            std::to_string(n) + "=orv://PC2/C:\\" + std::to_string(n) + ".mp3\n";
  }
  body += "PC2's Nimbo file data search response=YES\nNimbo file data searching completed=YES\n";
  engine::ApplyPost(e, {"post", "PC2", {}, body});
  const char* data = "C:\\Net\\Data.dat";
  EXPECT_EQ(databank::NextSerial(p.db(), data, "PC2's Nimbo file data search result"), 5001);
  EXPECT_EQ(databank::Query(p.db(), data, "PC2's Nimbo file data search result4321"),
            "FileName4321=orv://PC2/C:\\4321.mp3");
  EXPECT_EQ(databank::Query(p.db(), data, "PC2's Nimbo file data search result9000"), "");
  EXPECT_EQ(databank::Query(p.db(), data, "PC3's STATUS search response"), "YES");
  EXPECT_EQ(databank::Query(p.db(), data, "Nimbo file data searching completed"), "YES");
}

TEST(ChecksumTest, IsTheCrc32OfZipAndPng) {
  EXPECT_EQ(engine::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(engine::Crc32(""), 0u);
  // Taken piece by piece, as a file read in pieces is.
  EXPECT_EQ(engine::Crc32("6789", engine::Crc32("12345")), 0xCBF43926u);
}

TEST(RepairTest, ShrinkKeepsTheFirstOfEachKeyWithoutPadding) {
  EXPECT_EQ(engine::ShrinkStatus("A=1   \r\n\r\nnoise\r\nB = 2\r\na=9\r\nC=\r\n=x\nD=4"),
            "A=1\r\nB=2\r\nD=4\r\n");
}

TEST_F(EngineTest, RepairShrinksTheStatusDatabankAndSaysItIsDone) {
  std::string padding;
  for (int i = 0; i < 500; ++i)
    padding += "Old" + std::to_string(i % 5) + "=value" + std::string(60, ' ') + "\r\n";
  p.Write("C:\\STATUS", "Local ID=PC1\r\nRuzidi path=C:\\Ruzidi.EXE\r\n" + padding);
  engine::RepairStatus(p.computer());
  // Far too big, and the repair installed: still the repair never asks for itself.
  EXPECT_TRUE(p.desktop().shown.empty());
  std::string status = p.Read("C:\\STATUS");
  EXPECT_LT(status.size(), 400u);
  EXPECT_EQ(databank::Query(p.db(), "C:\\STATUS", "Ruzidi running"), "No");
  EXPECT_EQ(databank::Query(p.db(), "C:\\STATUS", "Old3"), "value");
}

}  // namespace

namespace {

TEST(SharedFolderTest, OnlyPathsBelowTheSharedFolderCount) {
  struct Case {
    const char* path;
    const char* shared;
    bool inside;
  } cases[] = {
      {"C:\\Shared\\a.txt", "C:\\Shared", true},
      {"c:/shared/sub/a.txt", "C:\\Shared\\", true},
      {"C:\\Shared", "C:\\Shared", false},
      {"C:\\SharedX\\a.txt", "C:\\Shared", false},
      {"C:\\Shared\\..\\STATUS", "C:\\Shared", false},
      {"Shared\\a.txt", "C:\\Shared", false},
      {"C:\\Shared\\a.txt", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::InsideSharedFolder(c.path, c.shared), c.inside) << c.path;
}

// Two engines of one computer, PC1 asking and PC2 serving, through the spool.
TEST_F(EngineTest, UploadsDeletionsAndListingsOnlyInTheSharedFolder) {
  engine::Spool pc2_spool(p.os(), spool_folder, "PC2");
  engine::Engine pc2(p.computer(), pc2_spool);
  p.os().CreateFolders("C:\\Shared");
  // Two windows of chunks and a bit: the receiving node pulls an upload as it would a download.
  std::string mine(static_cast<size_t>(2 * engine::kWindowBytes + 1000), '\0');
  for (size_t i = 0; i < mine.size(); ++i) mine[i] = static_cast<char>(i * 7 + i / 4096);
  p.Write("C:\\ORV\\Test\\mine.bin", mine);
  // Gives the number of PC1's transfer, once both engines have nothing left to do.
  auto run = [&](const std::string& action, const std::string& from, const std::string& to) {
    int32_t id = databank::NextSerial(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer");
    engine::RequestRemote(e, action, "PC2", from, to);
    for (bool busy = true; busy;) {
      busy = engine::ReceiveSpool(pc2);
      busy = engine::ReceiveSpool(e) || busy;
    }
    return id;
  };
  auto state = [&](int32_t id) {
    return databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat",
                           "Transfer" + std::to_string(id) + " state");
  };
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\mine.bin")),
            "failed: refused by PC2: nothing is shared here");
  EXPECT_FALSE(p.Exists("C:\\Shared\\mine.bin"));

  p.Write("C:\\Pathbook", p.Read("C:\\Pathbook") + "ORVC Shared folder=C:\\Shared\r\n");
  int32_t uploaded = run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\mine.bin");
  EXPECT_EQ(state(uploaded), "done");
  EXPECT_EQ(databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat",
                            "Transfer" + std::to_string(uploaded) + " bytes"),
            std::to_string(mine.size()));
  EXPECT_TRUE(p.Read("C:\\Shared\\mine.bin") == mine);
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\gone.bin", "C:\\Shared\\gone.bin")),
            "failed: no such file C:\\ORV\\Test\\gone.bin");
  // An upload writes where a download may, and replaces nothing, in any letter case.
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\MINE.bin")),
            "failed: refused by PC2: mine.bin is there already");
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\CON")),
            "failed: refused by PC2: its name is a device's on Windows");
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\..\\STATUS")),
            "failed: refused by PC2: outside the shared folder");
  // The folder itself is not inside it.
  EXPECT_EQ(state(run("Call_Directory", "", "C:\\Shared")),
            "failed: refused by PC2: outside the shared folder");
  p.os().CreateFolders("C:\\Shared\\Sub");
  EXPECT_EQ(state(run("Call_Directory", "", "C:\\Shared\\Sub")), "done");
  EXPECT_EQ(state(run("Delete", "", "C:\\Shared\\mine.bin")), "done");
  EXPECT_FALSE(p.Exists("C:\\Shared\\mine.bin"));
}

// A listing larger than the serving node's transport carries is answered without it: the asking
// node's transfer fails with the reason.
TEST_F(EngineTest, AListingTooBigForTheServersTransportFailsTheTransferWithTheReason) {
  engine::Spool narrow(p.os(), spool_folder, "PC2", 2048);
  engine::Engine pc2(p.computer(), narrow);
  p.os().CreateFolders("C:\\Shared\\Many");
  for (int n = 0; n < 400; ++n) p.Write("C:\\Shared\\Many\\file " + std::to_string(n), "");
  p.Write("C:\\Pathbook", p.Read("C:\\Pathbook") + "ORVC Shared folder=C:\\Shared\r\n");
  engine::RequestRemote(e, "Call_Directory", "PC2", "", "C:\\Shared\\Many");
  engine::ReceiveSpool(pc2);
  engine::ReceiveSpool(e);
  std::string state = databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state");
  EXPECT_TRUE(state.starts_with("failed: ") &&
              state.ends_with(" bytes is more than the spool takes (2048)"))
      << state;
  EXPECT_TRUE(std::filesystem::is_empty(spool_host + "/PC2/dead"));
}

// The uploading node records the size at once and the bytes as they go. A cancel on either side
// stops both: the receiving node drops what it holds.
TEST_F(EngineTest, AnUploadShowsItsProgressAndACancelOnEitherSideStopsBoth) {
  engine::Spool pc2_spool(p.os(), spool_folder, "PC2");
  engine::Engine pc2(p.computer(), pc2_spool);
  p.os().CreateFolders("C:\\Shared");
  p.Write("C:\\Pathbook", p.Read("C:\\Pathbook") + "ORVC Shared folder=C:\\Shared\r\n");
  std::string mine(static_cast<size_t>(2 * engine::kWindowBytes + 1000), 'm');
  p.Write("C:\\ORV\\Test\\mine.bin", mine);
  auto field = [&](int32_t id, const std::string& name) {
    return databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat",
                           "Transfer" + std::to_string(id) + name);
  };
  struct Case {
    bool at_uploader;
    const char* pull_state;
  } cases[] = {{true, "failed: refused by PC1: the upload was cancelled"}, {false, "cancelled"}};
  for (const Case& c : cases) {
    int32_t upload = databank::NextSerial(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer");
    int32_t pull = upload + 1;
    engine::RequestRemote(e, "Copy", "PC2", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\mine.bin");
    EXPECT_EQ(field(upload, " size"), std::to_string(mine.size()));
    EXPECT_EQ(field(upload, " bytes"), "");
    engine::ReceiveSpool(pc2);  // PC2 takes the upload up and asks for its first window
    engine::ReceiveSpool(e);
    EXPECT_EQ(field(upload, " bytes"), std::to_string(engine::kWindowBytes));
    ASSERT_TRUE(
        transfers::RequestCancel(p.computer(), std::to_string(c.at_uploader ? upload : pull)));
    for (bool busy = true; busy;) {
      busy = engine::EndCancelledUploads(e);
      busy = engine::ReceiveSpool(pc2) || busy;
      busy = engine::ReceiveSpool(e) || busy;
    }
    EXPECT_EQ(field(upload, " state"), "cancelled") << c.at_uploader;
    EXPECT_EQ(field(pull, " state"), c.pull_state);
    EXPECT_TRUE(p.os().ListFolder("C:\\Shared").empty()) << c.at_uploader;
  }
}

// An upload grants its one file to the node it was sent to, while it is under way: a fetch that
// names the upload with another token, or comes from another node, or comes after the upload
// ended, is refused.
TEST_F(EngineTest, AnUploadGrantsItsFileOnlyToItsReceiverWithItsToken) {
  p.Write("C:\\ORV\\Test\\mine.txt", "mine");
  engine::RequestRemote(e, "Copy", "PC2", "C:\\ORV\\Test\\mine.txt", "C:\\Shared\\mine.txt");
  std::string token = databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 token");
  engine::Spool pc3_spool(p.os(), spool_folder, "PC3");
  pc3_spool.Join();
  struct Case {
    engine::Spool* sender;
    std::string grant;
    const char* answer;
  } cases[] = {
      {&pc3_spool, token, "refused"}, {nullptr, token + "x", "refused"}, {nullptr, token, "chunk"}};
  // The upload's request itself is not looked at here.
  engine::Spool pc2_spool(p.os(), spool_folder, "PC2");
  for (const std::string& name : pc2_spool.Waiting()) pc2_spool.Remove(name);
  for (const Case& c : cases) {
    engine::Spool& sender = c.sender ? *c.sender : pc2_spool;
    sender.Send(
        "PC1",
        {"fetch",
         "",
         {{"Transfer", "9"}, {"Token", "t"}, {"Upload", "1"}, {"Grant", c.grant}, {"Offset", "0"}},
         ""});
    engine::ReceiveSpool(e);
    std::vector<std::string> waiting = sender.Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    std::string problem;
    EXPECT_EQ(sender.Read(waiting[0], problem)->kind, c.answer) << c.grant;
    sender.Remove(waiting[0]);
    if (std::string(c.answer) == "chunk") {
      EXPECT_EQ(databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 size"), "4");
      databank::Set(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state", "done");
    }
  }
}

// A download that PC1 asked of PC2: an answer that merely names the transfer and PC2 as its sender
// is taken for a forgery; only PC2's own answer, which carries the request's token, counts.
TEST_F(EngineTest, AFileAnswerCountsOnlyWhenItCarriesTheTokenOfTheRequest) {
  engine::Spool pc2_spool(p.os(), spool_folder, "PC2");
  engine::Engine pc2(p.computer(), pc2_spool);
  p.Write("C:\\Music\\a.mp3", "genuine");
  p.Write("C:\\Nimbo.dat", "FileName1=orv://PC2/C:\\Music\\a.mp3\r\n");
  p.os().CreateFolders("C:\\Downloads");
  p.Write("C:\\ZELK\\1",
          "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\nFromName PC2\r\n"
          "FromPath C:\\Music\\a.mp3\r\nToPath C:\\Downloads\\a.mp3\r\n");
  engine::WatchZelk(e);
  auto state = [&] {
    return databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state");
  };
  ASSERT_EQ(state(), "requested");

  std::string forged = "forged";
  for (const char* token : {"", "Token: 00000000000000000000000000000000\n"}) {
    WriteHostFile(spool_host + "/PC1/new/forged",
                  std::string("ORV-SPOOL 1\nKind: chunk\nFrom: PC2\nTransfer: 1\n") + token +
                      "Offset: 0\nSize: 6\nChecksum: " + engine::ChecksumText(forged) + "\n\n" +
                      forged);
    engine::ReceiveSpool(e);
    EXPECT_EQ(state(), "requested") << token;
    EXPECT_FALSE(p.Exists("C:\\Downloads\\a.mp3")) << token;
  }

  engine::ReceiveSpool(pc2);
  engine::ReceiveSpool(e);
  EXPECT_EQ(state(), "done");
  EXPECT_EQ(p.Read("C:\\Downloads\\a.mp3"), "genuine");
}

}  // namespace

namespace {

int CountOf(const std::vector<std::string>& entries, const std::string& text) {
  return static_cast<int>(std::count(entries.begin(), entries.end(), text));
}

}  // namespace

// A node that sends thousands fills the application's inbox up to its backlog and waits there,
// in its order, while the texts of another node go in at their turn.
TEST_F(EngineTest, AnInboxTakesItsBacklogAndTheOtherSendersHaveTheirTurns) {
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  engine::Spool pc3(p.os(), spool_folder, "PC3");
  pc3.Join();
  constexpr int kFlood = engine::kInboxEntriesHeld + 30;
  for (int i = 0; i < kFlood; ++i)
    pc2.Send("PC1", {"text", "", {}, "Nimbo: flood " + std::to_string(i)});
  for (int i = 0; i < 3; ++i)
    pc3.Send("PC1", {"text", "", {}, "Nimbo: answer " + std::to_string(i)});
  while (engine::ReceiveSpool(e)) {
  }
  EXPECT_TRUE(engine::InboxHasRoom(p.os(), "C:\\Net\\Nimbo.POF", 0) == false);
  EXPECT_EQ(spool.Waiting().size(), static_cast<size_t>(kFlood + 3 - engine::kInboxEntriesHeld));
  // The answers went in among the first texts, though sent after the whole flood.
  std::vector<std::string> first = TakeAll("C:\\Net\\Nimbo.POF");
  ASSERT_EQ(first.size(), static_cast<size_t>(engine::kInboxEntriesHeld));
  for (int i = 0; i < 3; ++i) {
    auto answer = std::find(first.begin(), first.end(),
                            "SET SOURCE = PC3\r\nanswer " + std::to_string(i) + "\r\n");
    ASSERT_NE(answer, first.end());
    EXPECT_LT(answer - first.begin(), 8);
  }
  // Taken, the inbox has room for the rest of the flood, which comes in its order.
  while (engine::ReceiveSpool(e)) {
  }
  std::vector<std::string> rest = TakeAll("C:\\Net\\Nimbo.POF");
  first.insert(first.end(), rest.begin(), rest.end());
  std::vector<std::string> flood;
  for (const std::string& entry : first) {
    if (entry.starts_with("SET SOURCE = PC2\r\n")) flood.push_back(entry);
  }
  ASSERT_EQ(flood.size(), static_cast<size_t>(kFlood));
  for (int i = 0; i < kFlood; ++i) {
    EXPECT_EQ(flood[i], "SET SOURCE = PC2\r\nflood " + std::to_string(i) + "\r\n");
  }
  EXPECT_TRUE(spool.Waiting().empty());
}

// An engine killed in the middle of an append leaves it begun in its record of applied ids, with
// the entry beside the inbox. The next start decides from the inbox, and from what the
// application took off it meanwhile, whether the entry got in: the message, which the spool hands
// out again, ends in the inbox once in every case.
TEST_F(EngineTest, AnAppendCutOffByAKillEndsWithTheTextInTheInboxOnce) {
  enum class Cut { kBeforeTheAppend, kAfterTheAppend, kAfterTheAppendAndTheTaking };
  for (Cut cut : {Cut::kBeforeTheAppend, Cut::kAfterTheAppend, Cut::kAfterTheAppendAndTheTaking}) {
    SCOPED_TRACE(static_cast<int>(cut));
    std::string text = "cut " + std::to_string(static_cast<int>(cut));
    engine::Spool(p.os(), spool_folder, "PC2").Send("PC1", {"text", "", {}, "Nimbo: " + text});
    std::string name = spool.Waiting().at(0);
    std::string id = "spool/" + name;
    // What the killed engine did before its kill.
    std::string entry = interface_files::FormatEntry(p.files(), "SET SOURCE = PC2\r\n" + text);
    p.Write("C:\\Net\\Nimbo.POF.delivering",
            id + "\n" + std::to_string(entry.size()) + "\n" + entry);
    {
      engine::AppliedIds killed(p.os(), "C:\\ORV\\Test\\Applied message ids");
      killed.Begin(id, "C:\\Net\\Nimbo.POF");
    }
    if (cut != Cut::kBeforeTheAppend)
      interface_files::AppendEntry(p.files(), "C:\\Net\\Nimbo.POF", entry);
    std::vector<std::string> taken;
    if (cut == Cut::kAfterTheAppendAndTheTaking) taken = TakeAll("C:\\Net\\Nimbo.POF");

    engine::Engine restarted(p.computer(), spool);
    engine::SettleInterruptedAppends(restarted);
    EXPECT_TRUE(restarted.applied.Interrupted().empty());
    engine::ReceiveSpool(restarted);
    std::vector<std::string> inbox = TakeAll("C:\\Net\\Nimbo.POF");
    taken.insert(taken.end(), inbox.begin(), inbox.end());
    EXPECT_EQ(CountOf(taken, "SET SOURCE = PC2\r\n" + text + "\r\n"), 1);
    EXPECT_TRUE(spool.Waiting().empty());
    EXPECT_FALSE(p.Exists("C:\\Net\\Nimbo.POF.delivering"));
  }
}

namespace {

// The record of applied ids is cut back to what it keeps while the engine runs. What was begun
// before a cut and not yet ended is still pending after it: an engine killed right after the cut
// finds it at its next start and settles it, instead of applying the message again.
TEST(AppliedIdsTest, ALinePendingAtACutOfTheRecordIsFoundAfterAKill) {
  TempPrefix p;
  const char* record = "C:\\Applied message ids";
  {
    engine::AppliedIds killed(p.os(), record, 2);
    killed.Begin("pending", "C:\\Net\\Nimbo.POF");
    killed.Begin("dropped", "C:\\Net\\Other.POF");
    killed.Begin("ended", "C:\\Net\\Other.POF");
    killed.Drop("dropped");
    killed.Record("ended");
    // More lines than the record keeps twice over: it is cut, and cut again.
    for (int i = 0; i < 10; ++i) killed.Record("id" + std::to_string(i));
  }
  engine::AppliedIds restarted(p.os(), record, 2);
  std::vector<std::pair<std::string, std::string>> pending = {{"pending", "C:\\Net\\Nimbo.POF"}};
  EXPECT_EQ(restarted.Interrupted(), pending);
  EXPECT_TRUE(restarted.Contains("id9"));
  EXPECT_FALSE(restarted.Contains("pending"));
}

}  // namespace
