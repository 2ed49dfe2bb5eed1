// URLs and transfer requests: what goes to the ZELK interface, and copies made at once.
#include "transfers/requests.h"

#include <gtest/gtest.h>

#include "messaging/urls.h"
#include "messaging/zelk.h"
#include "support/temp_prefix.h"

namespace {

using messaging::UrlRecord;
using testing_support::TempPrefix;

// The fake clock's 19:16:05.570 is 69365.570 seconds after midnight; single precision has steps of
// 1/128 at that size, and the nearest one ends in .5703125.
constexpr const char* kSeparator = "--- Entry by CFP Default on 11-12-2005 19:16:05.5703125\r\n";

// GoogleTest builds a new fixture for each test, so each starts with its own prefix and an empty
// ZELK folder, and its messages count from 1.
class TransfersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.os().CreateFolders("C:\\ZELK");
    p.Write("C:\\Pathbook",
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nZELK_COMM=C:\\ZELK\r\n");
    // This ID makes the prefix the computer Node7: URLs without a computer fall back to it, and
    // requests that name it are copied locally.
    p.Write("C:\\STATUS", "Local ID=Node7\r\n");
  }
  std::string Message(int n) { return p.Read("C:\\ZELK\\" + std::to_string(n)); }
  std::string Request(const std::string& text) { return kSeparator + text + "\r\n\r\n"; }
  TempPrefix p;
};

TEST_F(TransfersTest, AnalyzeUrlSplitsProtocolComputerAndPath) {
  // Without a colon nothing is split and all parts stay empty. With one, a missing computer
  // becomes the local ID, which is why the plain path C:\Shared\song.mp3 yields protocol "C" and
  // keeps its colon in the path. Only the first slash after the computer splits, so "PC2/a/b"
  // leaves "a/b".
  struct Case {
    const char* url;
    UrlRecord record;
  } cases[] = {
      {"orv://node7/C:\\Shared\\song.mp3", {"orv", "node7", "C:\\Shared\\song.mp3"}},
      {"orv://song.mp3", {"orv", "Node7", "song.mp3"}},
      {"orv://node7/", {"orv", "node7", ""}},
      {"song.mp3", {"", "", ""}},
      {"C:\\Shared\\song.mp3", {"C", "Node7", ":\\Shared\\song.mp3"}},
      {"ORV://PC2/a/b", {"ORV", "PC2", "a/b"}},
      {":", {"", "Node7", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(messaging::AnalyzeUrl(p.zelk(), c.url), c.record) << c.url;
}

TEST_F(TransfersTest, RemoteRequestsGoOutAsMessages) {
  EXPECT_TRUE(transfers::RequestDownload(p.zelk(), "Nimbo", "", "orv://PC2/C:\\Music\\a.mp3",
                                         transfers::kUrlAddress, "C:\\Downloads\\a.mp3"));
  // The process name turns into the FromPathbook line; the later requests pass an empty one and
  // have no such line.
  EXPECT_EQ(Message(1), Request("FromPathbook \"Nimbo interface\"\r\nfteAction Copy\r\nFromName "
                                "PC2\r\nFromPath C:\\Music\\a.mp3\r\nToPath C:\\Downloads\\a.mp3"));
  // With mode 0 the computer and the path are taken as given, not out of a URL.
  EXPECT_TRUE(transfers::RequestUpload(p.zelk(), "", "PC2", "C:\\a.txt", "C:\\In\\a.txt", 0));
  EXPECT_EQ(Message(2),
            Request("ToName PC2\r\nfteAction Copy\r\nFromPath C:\\a.txt\r\nToPath C:\\In\\a.txt"));
  EXPECT_TRUE(transfers::RequestDirectoryList(p.zelk(), "", "PC2", "C:\\Music", 0));
  EXPECT_EQ(Message(3), Request("ToName PC2\r\nfteAction Call_Directory\r\nToPath C:\\Music"));
  EXPECT_TRUE(transfers::RequestDelete(p.zelk(), "", "", "orv://PC3/C:\\old.txt", 2));
  EXPECT_EQ(Message(4), Request("ToName PC3\r\nfteAction Delete\r\nToPath C:\\old.txt"));
  // A plain name is no URL: its parts are empty, and the request goes out as a remote one.
  EXPECT_TRUE(transfers::RequestDownload(p.zelk(), "", "", "song.mp3", 2, "C:\\x.mp3"));
  EXPECT_EQ(Message(5), Request("fteAction Copy\r\nFromName \r\nFromPath \r\nToPath C:\\x.mp3"));
}

TEST_F(TransfersTest, FilesOnThisComputerAreCopiedAtOnce) {
  // The length is given because the text starts with a NUL, at which a plain C string would end;
  // the copy has to be exact for binary files.
  p.Write("C:\\Music\\a.mp3", std::string("\0\x01song", 6));
  p.os().CreateFolders("C:\\Downloads");
  struct Case {
    const char* computer;
    const char* source;
    int mode;
  } cases[] = {
      {"", "orv://NODE7/C:\\Music\\a.mp3", 2},  // this computer, in other letters
      {" 0.0.0.0 ", "C:\\Music\\a.mp3", 0},
      {"node7", "C:\\Music\\a.mp3", 1},
  };
  for (const Case& c : cases) {
    // The copy of the case before has to go, or it would satisfy the check even if this request
    // copied nothing.
    if (p.Exists("C:\\Downloads\\a.mp3")) p.os().Remove("C:\\Downloads\\a.mp3");
    EXPECT_TRUE(transfers::RequestDownload(p.zelk(), "Nimbo", c.computer, c.source, c.mode,
                                           "C:\\Downloads\\a.mp3"));
    EXPECT_EQ(p.Read("C:\\Downloads\\a.mp3"), std::string("\0\x01song", 6)) << c.source;
  }
  // A local copy must not also leave a message, or the file would be requested a second time
  // through the ZELK folder.
  EXPECT_FALSE(p.Exists("C:\\ZELK\\1"));
}

TEST_F(TransfersTest, FailedLocalCopyIsLoggedAndLeavesNoPartialFile) {
  messaging::ZelkStartLog(p.zelk(), false);
  p.os().CreateFolders("C:\\Downloads");
  EXPECT_FALSE(transfers::RequestDownload(p.zelk(), "", "0.0.0.0", "C:\\Missing.mp3", 0,
                                          "C:\\Downloads\\x.mp3"));
  // The reason is the last message but one, as the log gets one more line after the failure.
  EXPECT_EQ(p.LogMessages("ZELK_use.log").end()[-2],
            " Filecopy failed: cannot copy C:\\Missing.mp3: No such file or directory");
  p.Write("C:\\a.mp3", "data");
  EXPECT_FALSE(
      transfers::RequestDownload(p.zelk(), "", "0.0.0.0", "C:\\a.mp3", 0, "C:\\No\\Folder\\a.mp3"));
  // A missing target folder makes the copy fail; it is not created on the way.
  EXPECT_FALSE(p.Exists("C:\\No"));
}

TEST_F(TransfersTest, CopyOntoItselfKeepsTheFile) {
  p.Write("C:\\Music\\a.mp3", "precious");
  // The target differs from the source only in its letters and is the same file here. Opening it
  // for writing before reading would empty it, so the request must succeed without touching the
  // bytes.
  EXPECT_TRUE(transfers::RequestDownload(p.zelk(), "", "0.0.0.0", "C:\\Music\\a.mp3", 0,
                                         "c:\\music\\A.MP3"));
  EXPECT_EQ(p.Read("C:\\Music\\a.mp3"), "precious");
}

TEST_F(TransfersTest, DownloadLogRecordsTheUrlSplitTwice) {
  messaging::ZelkStartLog(p.zelk(), false);
  transfers::RequestDownload(p.zelk(), "Nimbo", "", "orv://PC2/C:\\a", 2, "C:\\b");
  std::vector<std::string> log = p.LogMessages("ZELK_use.log");
  ASSERT_GE(log.size(), 16u);
  // Messages 2 to 15 are compared as one block, so their order counts as well as their text, odd
  // spellings included. The first two belong to what was logged before the request.
  EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.begin() + 16),
            (std::vector<std::string>{
                "Supposed to download", " Analizing provided URL", "Analized URL [orv://PC2/C:\\a]",
                " Protocol = [orv]", " Computer = [PC2]", " Path = [C:\\a]",
                "Analized URL [orv://PC2/C:\\a]", " Protocol = [orv]", " Computer = [PC2]",
                " Path = [C:\\a]", " ProcessName = [Nimbo]", " TargetComputer = [PC2]",
                " FromPath = [C:\\a]", " ToPath = [C:\\b]"}));
  EXPECT_EQ(log[16], " Downloading");
  EXPECT_EQ(log.back(), " Download requesting complete");
}

}  // namespace
