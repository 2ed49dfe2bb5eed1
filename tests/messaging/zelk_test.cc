// ZELK messages: header lines, numbered files, and the log.
#include "messaging/zelk.h"

#include <gtest/gtest.h>

#include "interface_files/queue.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

constexpr const char* kSeparator = "--- Entry by CFP Default on 11-12-2005 19:16:05.5703125\r\n";

class ZelkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.os().CreateFolders("C:\\ZELK");
    p.Write("C:\\Pathbook",
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nZELK_COMM=C:\\ZELK\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
  }
  // Every message has a file of its own, named by its number alone.
  std::string Message(int n) { return p.Read("C:\\ZELK\\" + std::to_string(n)); }
  std::vector<std::string> Log() { return p.LogMessages("ZELK_use.log"); }
  TempPrefix p;
};

// The type chooses the process line: 1 names a Pathbook interface, 2 a process, 7 takes the given
// line as it stands, and 0 writes none. The target [don't], in any case, leaves out ToName, and an
// empty sending name leaves out FromPathbook.
TEST_F(ZelkTest, PostWritesTheHeaderLinesItIsAskedFor) {
  struct Case {
    const char* sending;
    const char* process;
    int type;
    const char* target;
    const char* text;
    const char* message;
    const char* process_after;
  } cases[] = {
      {"Nimbo", "Nimbo", 1, "PC2", "hello",
       "ToName PC2\r\nFromPathbook \"Nimbo interface\"\r\nToPathbook Nimbo interface\r\nhello\r\n",
       "ToPathbook Nimbo interface\r\n"},
      {"", "Viewer", 2, "[DON'T]", "x", "ToProcess Viewer\r\nx\r\n", "ToProcess Viewer\r\n"},
      {"", "Custom header", 7, "[don't!]", "x", "Custom header\r\nx\r\n", "Custom header"},
      {"", "ignored", 0, "", "x", "ToName \r\nx\r\n", ""},  // no receive yet: an empty ToName
      {"", "", 0, "[don't]", "", "\r\n", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // ZelkPost changes this argument to the header line it wrote, so it needs a string of its own.
    // Types 1 and 2 leave a line break at its end, type 7 does not, and type 0 empties it.
    std::string process = c.process;
    EXPECT_TRUE(messaging::ZelkPost(p.zelk(), c.sending, process, c.type, c.target, c.text));
    // Nothing removes the earlier messages, so the first case is file 1, the second file 2, and so
    // on.
    EXPECT_EQ(Message(++n), std::string(kSeparator) + c.message + "\r\n") << c.message;
    EXPECT_EQ(process, c.process_after);
  }
  // The directory is kept with a closing backslash, though the Pathbook line has none.
  EXPECT_EQ(p.zelk().ZelkDirectory, "C:\\ZELK\\");
}

TEST_F(ZelkTest, NumbersFillTheFirstGap) {
  // With 1 and 3 taken, the next message must become 2, not 4; even empty files hold their
  // numbers.
  p.Write("C:\\ZELK\\1", "");
  p.Write("C:\\ZELK\\3", "");
  EXPECT_TRUE(messaging::ZelkDisplay(p.zelk(), "PC2", "Hi"));
  EXPECT_EQ(Message(2), std::string(kSeparator) + "ToName PC2\r\nHi\r\n\r\n");
}

TEST_F(ZelkTest, WithoutAZelkDirectoryNothingIsWritten) {
  p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n");
  messaging::ZelkStartLog(p.zelk(), false);
  std::string process;
  EXPECT_FALSE(messaging::ZelkPost(p.zelk(), "", process, 0, "PC2", "x"));
  EXPECT_FALSE(messaging::ZelkDisconnect(p.zelk(), "PC2"));
  // A missing directory must not turn into a message at the root of the drive.
  EXPECT_FALSE(p.Exists("C:\\1"));
  // The index counts the lines before this one: 2 from starting the log, 5 that repeat the
  // request, and 3 on the header lines.
  EXPECT_EQ(Log()[2 + 5 + 3],
            " No ZELK interface directory in C:\\Pathbook (ZELK_COMM): nothing sent");
}

TEST_F(ZelkTest, PostLogsEveryDecision) {
  messaging::ZelkStartLog(p.zelk(), false);
  std::string process = "Nimbo";
  // ZelkSendText puts two quotation marks before the text, so "hi" is posted and logged as ""hi.
  messaging::ZelkSendText(p.zelk(), "Nimbo", process, 1, "PC2", "hi");
  EXPECT_EQ(Message(1), std::string(kSeparator) +
                            "ToName PC2\r\nFromPathbook \"Nimbo interface\"\r\nToPathbook Nimbo "
                            "interface\r\n\"\"hi\r\n\r\n");
  // The process is logged before and after posting, and the second time it is already the header
  // line. Its line break pushes the closing bracket onto a line of its own.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{
                "Located ZELK interface directory at [C:\\ZELK]", "",
                "Supposed to send text [\"\"hi]", " ProcessName = [Nimbo]", " ToProcess = [Nimbo]",
                " ToProcessType = [1]", " TargetComputer = [PC2]", " ToName set to [ToName PC2]",
                " ToProcess set to standard Pathbook interface for [ToPathbook Nimbo interface",
                "]", " SourceProcess set to [FromPathbook \"Nimbo interface\"]", " Text sent",
                "Sent text [\"\"hi]", " ProcessName = [Nimbo]",
                " ToProcess = [ToPathbook Nimbo interface", "]", " ToProcessType = [1]",
                " TargetComputer = [PC2]"}));
}

TEST_F(ZelkTest, DisconnectAndReceive) {
  messaging::ZelkStartLog(p.zelk(), false);
  EXPECT_TRUE(messaging::ZelkDisconnect(p.zelk(), "PC2"));
  // A disconnect has its one header line and no text, so the blank line that ends the posted
  // messages is missing.
  EXPECT_EQ(Message(1), std::string(kSeparator) + "DisconnectName PC2\r\n");
  EXPECT_EQ(Log().back(), "Disconected [PC2]");

  // The whole Pathbook is written anew to add an inbox, so ZELK_COMM has to be repeated for the
  // later message to find its directory.
  p.Write("C:\\Pathbook",
          "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nZELK_COMM=C:\\ZELK\r\n"
          "Nimbo interface=C:\\ZELK\\inbox.POF\r\n");
  interface_files::WriteEntry(p.files(), "C:\\ZELK\\inbox.POF", "SET SOURCE = PC4\r\nhello");
  EXPECT_EQ(messaging::ZelkReceive(p.zelk(), "Nimbo"), "hello");
  EXPECT_EQ(p.zelk().ZelkLastSource, "PC4");
  // An empty target falls back on the last sender, PC4 from the receive above. The message is
  // number 2 because the disconnect still occupies 1.
  messaging::ZelkDisplay(p.zelk(), "", "back to you");
  EXPECT_EQ(Message(2), std::string(kSeparator) + "ToName PC4\r\nback to you\r\n\r\n");
}

}  // namespace
