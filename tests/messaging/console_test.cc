// The console transport: envelopes to the post office, messages out of the inbox, the presence
// test, replies, and two computers talking through their queues.
#include "messaging/console.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "interface_files/queue.h"
#include "support/temp_prefix.h"

namespace {

using messaging::ConsoleReceive;
using messaging::ConsoleSend;
using testing_support::TempPrefix;

// A computer named `id` whose engine queues live in C:\Net.
void MakeComputer(TempPrefix& p, const std::string& id) {
  p.os().CreateFolders("C:\\Net");
  p.Write("C:\\Pathbook",
          "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nORVC PO Input=C:\\Net\\PO.POF\r\n"
          "Nimbo interface=C:\\Net\\Nimbo.POF\r\n");
  p.Write("C:\\STATUS", "Local ID=" + id + "\r\n");
}

// What one queued text looks like in the file: a separator line, the text, and a closing line
// break. The time can be a constant because the tests' clock stands still.
std::string Entry(const std::string& text) {
  return "--- Entry by CFP Default on 11-12-2005 19:16:05.5703125\r\n" + text + "\r\n";
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeComputer(p, "PC1"); }
  std::string PostOffice() { return p.Read("C:\\Net\\PO.POF"); }
  std::vector<std::string> Log() { return p.LogMessages("Console_use.log"); }
  TempPrefix p;
};

TEST_F(ConsoleTest, SendWritesTheEnvelope) {
  struct Case {
    const char* source;
    const char* destination;
    const char* text;
    const char* envelope;
  } cases[] = {
      {"PC1", "PC2", "Nimbo: Return, 12", "SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: Return, 12"},
      {"", "PC2", "x", "SET SOURCE = PC1\r\nSENDTO [PC2] x"},
      {" 0.0.0.0 ", "0.0.0.0", "Shell: Send ID", "SET SOURCE = PC1\r\nDO Shell: Send ID"},
      {"PC1", "", "", "SET SOURCE = PC1\r\nDO "},
      {"PC1", " 0.0.0.0", "", "SET SOURCE = PC1\r\nSENDTO [ 0.0.0.0] "},  // no trimming here
  };
  for (const Case& c : cases) {
    // Sending appends to the queue, so it is emptied for each case to leave a single entry to
    // compare.
    p.Write("C:\\Net\\PO.POF", "");
    ConsoleSend(p.io(), c.source, c.destination, c.text);
    EXPECT_EQ(PostOffice(), Entry(c.envelope)) << c.envelope;
  }
}

TEST_F(ConsoleTest, SendWithoutAPostOfficeWritesNothing) {
  p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n");
  messaging::ConsoleStartLog(p.io(), false);
  ConsoleSend(p.io(), "PC1", "PC2", "hello");
  EXPECT_FALSE(p.Exists("C:\\Net\\PO.POF"));
  // The envelope contains a line break, so its log record is read back as two lines. The empty
  // brackets after "to" show that no post office was found.
  EXPECT_EQ(Log(), (std::vector<std::string>{"Sent [SET SOURCE = PC1", "SENDTO [PC2] hello] to []",
                                             " SourceComputer = PC1", " ToComputer = PC2",
                                             " Text = hello"}));
}

TEST_F(ConsoleTest, ReceiveStoresTheDefaultInboxOnFirstUse) {
  p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n");
  // The name's blanks stay in the Pathbook key, which therefore has two spaces before "interface",
  // but they are trimmed from the file name. Receiving from an inbox that has no file yet gives an
  // empty text.
  EXPECT_EQ(ConsoleReceive(p.io(), " Nimbo ", messaging::kInterface), "");
  EXPECT_EQ(ConsoleReceive(p.io(), "Nimbo", messaging::kOutbox), "");
  std::string pathbook = p.Read("C:\\Pathbook");
  EXPECT_NE(pathbook.find(" Nimbo  interface=C:\\ORV\\Test\\Nimbo.interface.POF\r\n"),
            std::string::npos);
  EXPECT_NE(pathbook.find("Nimbo outbox=C:\\ORV\\Test\\Nimbo.outbox.POF\r\n"), std::string::npos);
  // A message put at the stored default path is found by the next receive, so the entry in the
  // Pathbook and the file that is read agree.
  interface_files::WriteEntry(p.files(), "C:\\ORV\\Test\\Nimbo.outbox.POF",
                              "SET SOURCE = PC9\r\nhi");
  EXPECT_EQ(ConsoleReceive(p.io(), "Nimbo", messaging::kOutbox), "hi");
}

TEST_F(ConsoleTest, ReceiveTakesOneMessageAndRemembersItsSender) {
  struct Case {
    const char* entry;
    const char* text;
    const char* source;
  } cases[] = {
      {"SET SOURCE = PC2\r\nItem, orv://PC2/C:\\a.mp3", "Item, orv://PC2/C:\\a.mp3", "PC2"},
      {"set source=PC3\r\nReturn, 12", "Return, 12", "PC3"},
      {"Return, 12", "Return, 12\r\n", "0.0.0.0"},
      {"Note: SET SOURCE = PC2\r\nx", "Note: SET SOURCE = PC2\r\nx\r\n", "PC1"},
  };
  for (const Case& c : cases) {
    interface_files::WriteEntry(p.files(), "C:\\Net\\Nimbo.POF", c.entry);
    EXPECT_EQ(ConsoleReceive(p.io(), "Nimbo", messaging::kInterface), c.text) << c.entry;
    // Each case expects a different sender from the one before, so a value left over from the
    // previous receive would show up here.
    EXPECT_EQ(p.io().LastSourceComputer, c.source) << c.entry;
    EXPECT_EQ(p.Read("C:\\Net\\Nimbo.POF"), "");
  }
}

TEST_F(ConsoleTest, EmptyInboxChangesNothingAndLogsNothing) {
  messaging::ConsoleStartLog(p.io(), false);
  // A sender set beforehand shows whether an empty receive overwrites it; a later reply depends on
  // this field.
  p.io().LastSourceComputer = "PC5";
  p.Write("C:\\Net\\Nimbo.POF", "");
  EXPECT_EQ(ConsoleReceive(p.io(), "Nimbo", messaging::kInterface), "");
  EXPECT_EQ(p.io().LastSourceComputer, "PC5");
  EXPECT_FALSE(p.Exists("C:\\ORV\\Test\\Console_use.log"));
}

TEST_F(ConsoleTest, PresenceTestIsAnsweredAndNeverSeen) {
  messaging::ConsoleStartLog(p.io(), true);
  // The blanks around the mark do not keep it from being recognised. The receive itself queues the
  // answer to PC2 and gives its caller an empty text, the same as for an empty inbox.
  interface_files::WriteEntry(p.files(), "C:\\Net\\Nimbo.POF", "SET SOURCE = PC2\r\n  !  ");
  EXPECT_EQ(ConsoleReceive(p.io(), "Nimbo", messaging::kInterface), "");
  EXPECT_EQ(PostOffice(), Entry("SET SOURCE = PC1\r\nSENDTO [PC2] User:!!"));
  std::vector<std::string> log = Log();
  // Only the last four lines belong to the receive; the answer sent meanwhile writes its own lines
  // before them.
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"Recieved []", " Source = PC2", " AppName = Nimbo",
                                      " AppType = 0"}));
}

TEST_F(ConsoleTest, ReplyGoesToTheLastSenderOrStaysHere) {
  interface_files::WriteEntry(p.files(), "C:\\Net\\Nimbo.POF", "SET SOURCE = PC2\r\nReturn, 1");
  interface_files::WriteEntry(p.files(), "C:\\Net\\Nimbo.POF", "Return, 2");
  ConsoleReceive(p.io(), "Nimbo", messaging::kInterface);
  messaging::ConsoleReply(p.io(), "Item, a");
  ConsoleReceive(p.io(), "Nimbo", messaging::kInterface);
  messaging::ConsoleReply(p.io(), "Item, b");
  EXPECT_EQ(PostOffice(), Entry("SET SOURCE = PC1\r\nSENDTO [PC2] Item, a") +
                              Entry("SET SOURCE = PC1\r\nDO Item, b"));
}

// What the message engine does between two computers, reduced to moving one entry: from the
// sender's post office into the receiver's inbox, addressed by the SENDTO line, with the
// application's "Nimbo: " prefix taken off.
void Carry(TempPrefix& from, TempPrefix& to) {
  std::string entry = interface_files::ReadTopEntry(from.files(), "C:\\Net\\PO.POF");
  // A failure here leaves only this function; the calling test goes on.
  ASSERT_FALSE(entry.empty());
  interface_files::DeleteTopEntry(from.files(), "C:\\Net\\PO.POF");
  size_t line_end = entry.find("\r\n");
  // "SET SOURCE = " is 13 characters long, so the name runs from there to the end of the first
  // line.
  std::string source = std::string(text::Trim(entry.substr(13, line_end - 13)));
  std::string rest = entry.substr(line_end + 2);
  // In "SENDTO [PC2] Nimbo: Return, 12" the bracket is at 11, so the text starts at 13. The
  // entry's closing line break, two characters, is left out, and "Nimbo: " takes seven more off
  // the front.
  size_t text_start = rest.find("] ") + 2;
  std::string text = rest.substr(text_start, rest.size() - text_start - 2);
  if (text.starts_with("Nimbo: ")) text = text.substr(7);
  interface_files::WriteEntry(to.files(), "C:\\Net\\Nimbo.POF",
                              "SET SOURCE = " + source + "\r\n" + text);
}

TEST(TwoComputersTest, RequestAndReplyTravelThroughTheQueues) {
  TempPrefix pc1;
  TempPrefix pc2;
  MakeComputer(pc1, "PC1");
  MakeComputer(pc2, "PC2");

  ConsoleSend(pc1.io(), "", "PC2", "Nimbo: Return, 12");
  Carry(pc1, pc2);
  EXPECT_EQ(ConsoleReceive(pc2.io(), "Nimbo", messaging::kInterface), "Return, 12");
  EXPECT_EQ(pc2.io().LastSourceComputer, "PC1");

  // The reply names no destination: it reaches PC1 only because the receive just above recorded
  // PC1 as the sender.
  messaging::ConsoleReply(pc2.io(),
                          "Nimbo: Item, orv://PC2/C:\\Music\\a.mp3,A song,4096,11-12-2005");
  Carry(pc2, pc1);
  EXPECT_EQ(ConsoleReceive(pc1.io(), "Nimbo", messaging::kInterface),
            "Item, orv://PC2/C:\\Music\\a.mp3,A song,4096,11-12-2005");
  EXPECT_EQ(pc1.io().LastSourceComputer, "PC2");
  EXPECT_EQ(ConsoleReceive(pc1.io(), "Nimbo", messaging::kInterface), "");
}

TEST_F(ConsoleTest, StartLogKeepsOneOldLogAndGoesOnWithoutOne) {
  messaging::ConsoleStartLog(p.io(), true);
  EXPECT_TRUE(p.io().ConsoleLogging);
  // Sending writes to the log, which gives the second start a file to move to the ".x" name. The
  // log itself then stays absent until something is logged again.
  ConsoleSend(p.io(), "PC1", "PC2", "x");
  messaging::ConsoleStartLog(p.io(), true);
  EXPECT_TRUE(p.Exists("C:\\ORV\\Test\\Console_use.log.x"));
  EXPECT_FALSE(p.Exists("C:\\ORV\\Test\\Console_use.log"));
}

}  // namespace

namespace {

TEST(ConsoleInboxTest, AnEmptyTopEntryDoesNotHoldUpTheInbox) {
  TempPrefix p;
  MakeComputer(p, "PC1");
  // Two separators in a row make a first entry with no text. One receive has to pass over it and
  // return the second; stopping at the empty one would look like an empty inbox.
  p.Write("C:\\Net\\Nimbo.POF", "--- a\r\n--- b\r\nSET SOURCE = PC2\r\nhello\r\n");
  EXPECT_EQ(ConsoleReceive(p.io(), "Nimbo", messaging::kInterface), "hello");
  EXPECT_EQ(p.Read("C:\\Net\\Nimbo.POF"), "");
}

}  // namespace
