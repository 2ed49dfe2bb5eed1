// The engine's parts on real files: spool messages, envelopes, routing, the search service's
// hits and posts, checksums and the repair of the STATUS databank.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include "databank/entries.h"
#include "engine/delivery.h"
#include "engine/post_office.h"
#include "engine/remote_files.h"
#include "engine/repair.h"
#include "engine/search_service.h"
#include "engine/spool.h"
#include "engine/transfer_service.h"
#include "interface_files/queue.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Runs the parts of an engine named PC1 on a temporary drive and a real spool folder, and checks
// what they leave behind: queue entries, databank lines, spool messages and log lines. A test
// usually writes its databanks, calls one engine function directly and reads the files back. The
// Pathbook ties names such as "Nimbo interface" to files, so a test steers the engine by adding a
// line there. PC2 has joined the same spool, and a test that needs its side opens a second Spool
// on that folder.
class EngineTest : public ::testing::Test {
 protected:
  // The engine member is already built when this runs. Tests that add a Pathbook line later still
  // see it take effect, so paths have to be looked up at the time of use.
  void SetUp() override {
    p.Write("C:\\Pathbook",
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nNimbo interface=C:\\Net\\Nimbo.POF\r\n"
            "ORVC Data variables=C:\\Net\\Data.dat\r\nNimbo file data=C:\\Nimbo.dat\r\n"
            "System Information=C:\\Info.dat\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
    p.os().CreateFolders("C:\\Net");
    spool.Join();
    // A temporary object is enough: joining makes PC2 a node that PC1 can send to, and its folders
    // outlive the object.
    engine::Spool(p.os(), spool_folder, "PC2").Join();
  }
  void TearDown() override { testing_support::RemovePrefixFolder(spool_host); }

  // Members are built in this order: the spool folder needs the prefix and the host folder, the
  // spool needs its folder, and the engine needs the spool.
  TempPrefix p;
  std::string spool_host = testing_support::MakeTempFolder();
  std::string spool_folder = *p.os().VirtualPathOf(spool_host);
  engine::Spool spool{p.os(), spool_folder, "PC1"};
  engine::Engine e{p.computer(), spool};
};

// An envelope needs a SET SOURCE line, then SENDTO with a closed bracket or DO. DO leaves the
// destination empty, meaning this node. The text may run over several lines and loses just its
// last line end: "two\r\nlines\r\n" gives "two\r\nlines".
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
    // An assertion that stops the test, since the lines below read through the optional.
    ASSERT_EQ(envelope.has_value(), c.valid) << c.entry;
    if (!c.valid) continue;
    EXPECT_EQ(envelope->source, "PC1");
    EXPECT_EQ(envelope->destination, c.destination);
    EXPECT_EQ(envelope->text, c.text);
  }
}

// Route answers with an empty string when the text was delivered, otherwise with the reason. The
// word before the colon is the address, looked up as "<address> interface" in the Pathbook; User
// goes to the log instead.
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
  for (const Case& c : cases) EXPECT_EQ(engine::Route(e, "PC2", c.text), c.why) << c.text;
  // The address is cut off and the sending node becomes the SET SOURCE line.
  EXPECT_EQ(interface_files::ReadTopEntry(p.files(), "C:\\Net\\Nimbo.POF"),
            "SET SOURCE = PC2\r\nReturn, 12\r\n");
  // Comparing the whole log also shows that the two refused texts wrote no line to it.
  EXPECT_EQ(p.LogMessages("Engine_use.log"),
            std::vector<std::string>{"Message for the user from [PC2]: hello"});
  EXPECT_EQ(databank::Query(p.db(), "C:\\Pathbook", "Ghost interface"), "");
  EXPECT_FALSE(p.Exists("C:\\ORV\\Ghost"));
}

// Four entries take four ways: to a joined node, no envelope at all, to PC9 which never joined,
// and to this node itself. The bad ones must leave the queue too, or they would block those behind
// them.
TEST_F(EngineTest, PostOfficeCarriesEveryEnvelopeOnceAndInOrder) {
  p.Write("C:\\Pathbook", p.Read("C:\\Pathbook") + "ORVC PO Input=C:\\Net\\PO.POF\r\n");
  for (const char* text :
       {"SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: a", "junk",
        "SET SOURCE = PC1\r\nSENDTO [PC9] Nimbo: b", "SET SOURCE = PC1\r\nDO Nimbo: here"}) {
    interface_files::WriteEntry(p.files(), "C:\\Net\\PO.POF", text);
  }
  EXPECT_TRUE(engine::CarryPostOffice(e));
  EXPECT_EQ(p.Read("C:\\Net\\PO.POF"), "");
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  // Exactly one message, so nothing was sent twice and neither junk nor the PC9 entry ended up
  // here.
  ASSERT_EQ(pc2.Waiting().size(), 1u);
  std::string problem;
  EXPECT_EQ(pc2.Read(pc2.Waiting()[0], problem)->body, "Nimbo: a");
  EXPECT_EQ(interface_files::ReadTopEntry(p.files(), "C:\\Net\\Nimbo.POF"),
            "SET SOURCE = PC1\r\nhere\r\n");
}

// What counts as a hit depends on the databank. For file data, "AUDIO" finds FileName1 by its
// description and FileName3 by its URL, whatever the case, while "Other=audio" belongs to no file
// and gives nothing. An empty text matches every entry, and a missing databank gives no hits.
TEST_F(EngineTest, FindsOneHitPerMatchingEntry) {
  p.Write("C:\\Nimbo.dat",
          "FileName1=orv://PC1/C:\\a.mp3\r\nDescribtion1=Audio "
          "song\r\nFileName2=orv://PC1/C:\\b.txt\r\n"
          "Describtion2=Text\r\nOther=audio\r\nFileName3=orv://PC1/C:\\audio.wav\r\n");
  // "engine" occurs just in the value of Nimbo ID, yet the hit is the Nimbo path line. Ghost has
  // no path and so is no hit, and KSX comes out before Nimbo although it stands later.
  p.Write("C:\\STATUS",
          "Local ID=PC1\r\nNimbo path=C:\\N.EXE\r\nNimbo ID=Search engine\r\n"
          "KSX path=C:\\K.EXE\r\nKSX running=No\r\nGhost running=Yes\r\n");
  // The flag and the time stamp are bookkeeping lines and never hits. Hits here are bare keys,
  // without values.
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

TEST_F(EngineTest, SearchPostsItsAnswerAndRefusesOtherDatabanks) {
  p.Write("C:\\Nimbo.dat", "FileName1=orv://PC1/C:\\a.mp3\r\n");
  engine::Search(e, "PC1", "Standard, Nimbo, Nimbo file data,a.mp3");
  EXPECT_EQ(p.Read("C:\\Net\\Data.dat"),
            "PC1's Nimbo file data search result1=FileName1=orv://PC1/C:\\a.mp3\r\n"
            "PC1's Nimbo file data search response=YES\r\n"
            "Nimbo file data searching completed=YES\r\n");
  // Even a request from this node itself may not name a databank outside the searchable ones.
  engine::Search(e, "PC1", "Standard, Nimbo, ORVC Spool,");
  engine::Search(e, "PC1", "Standard, Nimbo");
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  // Index 0 is the line logged by the first, accepted search.
  EXPECT_EQ(log[1], "Refused a search of [ORVC Spool] from [PC1]");
  EXPECT_EQ(log[2], "Refused a malformed search request from [PC1]: [Standard, Nimbo]");
}

// The sender is PC2, so the line naming PC3 is dropped, and so is "Nimbo running=No", which is no
// search answer. The completed line names no node and is taken. Lines arrive ending in LF and are
// stored with CRLF.
TEST_F(EngineTest, PostsWriteOnlyTheSendersOwnAnswer) {
  engine::ApplyPost(e, {"post",
                        "PC2",
                        {},
                        "PC2's STATUS search response=YES\nPC3's STATUS search response=YES\n"
                        "Nimbo running=No\nSTATUS searching completed=NO\n"});
  EXPECT_EQ(p.Read("C:\\Net\\Data.dat"),
            "PC2's STATUS search response=YES\r\nSTATUS searching completed=NO\r\n");
}

// The first number is the well-known check value of this CRC. For empty input the starting value
// and the final inversion cancel out to 0.
TEST(ChecksumTest, IsTheCrc32OfZipAndPng) {
  EXPECT_EQ(engine::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(engine::Crc32(""), 0u);
}

// "a=9" goes because keys ignore case and A came first. Blank lines, lines without "=", empty
// values and empty keys go as well, and D gets the line end it lacked.
TEST(RepairTest, ShrinkKeepsTheFirstOfEachKeyWithoutPadding) {
  EXPECT_EQ(engine::ShrinkStatus("A=1   \r\n\r\nnoise\r\nB = 2\r\na=9\r\nC=\r\n=x\nD=4"),
            "A=1\r\nB=2\r\nD=4\r\n");
}

TEST_F(EngineTest, RepairShrinksTheStatusDatabankAndSaysItIsDone) {
  std::string padding;
  // Five keys a hundred times each, 72 bytes a line, make 36000 bytes. One line per key without
  // padding leaves about 100 bytes with the two lines above, well under the limit checked below.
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

// A plain prefix comparison would let SharedX and the ".." path through, so the path is resolved
// and must go on below the folder. The folder itself is not inside, and with no shared folder set
// nothing is.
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
  p.os().CreateFolders("C:\\ORV\\Engine");
  p.Write("C:\\ORV\\Test\\mine.txt", "mine");
  // One round trip: PC1 asks, PC2 serves, PC1 takes the answer. The order matters, since each call
  // handles just what already waits in the spool.
  auto run = [&](const std::string& action, const std::string& from, const std::string& to) {
    engine::RequestRemote(e, action, "PC2", from, to);
    engine::ReceiveSpool(pc2);
    engine::ReceiveSpool(e);
  };
  // Each request gets the next number, refused ones included, so the ids below follow the order of
  // the runs.
  auto state = [&](int id) {
    return databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat",
                           "Transfer" + std::to_string(id) + " state");
  };
  run("Copy", "C:\\ORV\\Test\\mine.txt", "C:\\Shared\\mine.txt");
  EXPECT_EQ(state(1), "failed: refused by PC2: nothing is shared here");
  EXPECT_FALSE(p.Exists("C:\\Shared\\mine.txt"));

  p.Write("C:\\Pathbook", p.Read("C:\\Pathbook") + "ORVC Shared folder=C:\\Shared\r\n");
  run("Copy", "C:\\ORV\\Test\\mine.txt", "C:\\Shared\\mine.txt");
  EXPECT_EQ(state(2), "done");
  EXPECT_EQ(p.Read("C:\\Shared\\mine.txt"), "mine");
  // Resolves to C:\STATUS, outside the share although the text begins with the shared path.
  run("Copy", "C:\\ORV\\Test\\mine.txt", "C:\\Shared\\..\\STATUS");
  EXPECT_EQ(state(3), "failed: refused by PC2: outside the shared folder");
  run("Call_Directory", "", "C:\\Shared");
  EXPECT_EQ(state(4), "failed: refused by PC2: outside the shared folder");  // the folder itself
  p.os().CreateFolders("C:\\Shared\\Sub");
  run("Call_Directory", "", "C:\\Shared\\Sub");
  EXPECT_EQ(state(5), "done");
  run("Delete", "", "C:\\Shared\\mine.txt");
  EXPECT_EQ(state(6), "done");
  EXPECT_FALSE(p.Exists("C:\\Shared\\mine.txt"));
}

}  // namespace
