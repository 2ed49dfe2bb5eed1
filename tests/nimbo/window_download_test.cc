// Downloading a result: the refusals at the click and at OK, the folder the dialog starts in, the
// question before a file is replaced, and the bottom line that follows the engine's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "nimbo/display.h"
#include "nimbo/download_dialog.h"
#include "nimbo/download_feedback.h"
#include "nimbo/search.h"
#include "nimbo/startup.h"
#include "support/nimbo_computer.h"
#include "support/transfer_records.h"

namespace {

using platform::MessageAnswer;
using testing_support::NimboComputer;
using testing_support::TransferKey;
using testing_support::WriteTransferRecord;

constexpr const char* kSong = "orv://PC1/C:\\Music\\song.mp3";
constexpr const char* kFarSong = "orv://PC2/C:\\Music\\far.mp3";
constexpr const char* kTransfers = "C:\\ORV\\Engine\\Transfers.dat";

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc.p.Write("C:\\Music\\song.mp3", "new tune");
    pc.Write("C:\\Pathbook", "ZELK_COMM", "C:\\Zelk");
    pc.p.os().CreateFolders("C:\\Zelk");
    pc.Load();
  }
  // Shows one result and selects it, as a search would have.
  void Select(const std::string& url) {
    pc.w().Results[0] = {"PC2", url, "A song", 8, std::nullopt};
    pc.w().ResultCount = 1;
    window::xResultRefresh(pc.nimbo);
    window::OnDetailsClick(pc.nimbo, 0);
  }
  // [Download], a folder, OK (when the dialog opened).
  bool Download(const std::string& folder) {
    window::OnActionClick(pc.nimbo, 2);
    if (!pc.nimbo.DLBox.visible) return false;
    desktop::SetFolder(pc.nimbo.DLBox, pc.p.os(), folder);
    return window::OnDownloadOk(pc.nimbo);
  }
  // What the engine records once it has taken the request: the window's own, or (with another
  // request id) one of another program's download of the same file.
  void EngineRecords(int record, const std::string& state, bool own = true) {
    WriteTransferRecord(pc.p.db(), kTransfers, record,
                        {{"", kFarSong},
                         {" request", own ? pc.w().download.request : "another"},
                         {" to", "C:\\Downloads\\far.mp3"},
                         {" state", state},
                         {" size", "200"},
                         {" bytes", "50"}});
  }
  const window::Element& Line() { return pc.w().lFeedback; }
  NimboComputer pc;
};

TEST_F(DownloadTest, WithNoResultSelectedTheClickIsRefused) {
  for (bool empty_row : {false, true}) {  // the pane as the window opens, and an empty row
    if (empty_row) Select("");
    window::OnActionClick(pc.nimbo, 2);
    EXPECT_FALSE(pc.nimbo.DLBox.visible);
    EXPECT_EQ(Line().caption, "Nothing to download: click a result first");
    EXPECT_EQ(Line().fore, window::kRed);
  }
  EXPECT_TRUE(pc.p.os().ListFolder("C:\\Zelk").empty());
}

TEST_F(DownloadTest, AMissingFolderIsMadeOrTheDownloadRefusedNamingIt) {
  Select(kSong);
  EXPECT_TRUE(Download("C:\\New\\Deep\\"));
  EXPECT_EQ(pc.p.Read("C:\\New\\Deep\\song.mp3"), "new tune");
  EXPECT_EQ(Line().caption, "Downloaded song.mp3 to C:\\New\\Deep\\song.mp3 [open its folder]");
  // The line is a link to the folder now, until it says something else.
  EXPECT_TRUE(Line().underline);
  window::OnFeedbackClick(pc.nimbo);
  EXPECT_EQ(pc.p.desktop().opened, std::vector<std::string>{pc.p.os().HostPath("C:\\New\\Deep")});

  pc.p.Write("C:\\Blocked", "a file where the folder would go");
  EXPECT_FALSE(Download("C:\\Blocked\\Sub"));
  EXPECT_TRUE(Line().caption.starts_with("Cannot download into C:\\Blocked\\Sub: "))
      << Line().caption;
  EXPECT_FALSE(Line().underline);
  EXPECT_EQ(Line().fore, window::kRed);
  EXPECT_TRUE(pc.nimbo.DLBox.visible);  // open for another folder
}

TEST_F(DownloadTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  pc.p.Write("C:\\Downloads\\song.mp3", "old tune");
  Select(kSong);
  pc.p.desktop().answers = {MessageAnswer::kNo};
  EXPECT_FALSE(Download("C:\\Downloads"));
  EXPECT_EQ(pc.p.Read("C:\\Downloads\\song.mp3"), "old tune");
  EXPECT_EQ(Line().caption, "Download of song.mp3 not started: C:\\Downloads\\song.mp3 was kept");
  ASSERT_EQ(pc.p.desktop().shown.size(), 1u);
  EXPECT_EQ(pc.p.desktop().shown[0].buttons, platform::MessageButtons::kYesNo);
  EXPECT_NE(pc.p.desktop().shown[0].text.find("C:\\Downloads\\song.mp3"), std::string::npos);

  pc.p.desktop().answers = {MessageAnswer::kYes};
  EXPECT_TRUE(Download("C:\\Downloads"));
  EXPECT_EQ(pc.p.Read("C:\\Downloads\\song.mp3"), "new tune");
}

// A hostile node names its file as it likes: the file takes the last name of the URL, in the
// folder the user chose, or the download is refused saying why; it never names another folder.
TEST_F(DownloadTest, TheFileTakesTheLastNameOfItsUrlInTheChosenFolderOrIsRefused) {
  struct Case {
    std::string path;     // of orv://EVIL/...
    std::string outcome;  // the name in C:\Got, or the bottom line of a refusal
  };
  const std::string kCannot = "Cannot download this file: ";
  const Case cases[] = {
      {"C:\\Music\\x/../../ORV/h2_sl.txt", "h2_sl.txt"},
      {"x/../../ORV/ZELK/9000", "9000"},
      {"/abs/name", "name"},
      {"Z:\\etc\\passwd", "passwd"},
      {"D:rel", kCannot + "its name holds one of < > : \" | ? *, which no Windows name holds"},
      {"C:\\CON", kCannot + "its name is a device's on Windows"},
      {"C:\\a\\..", kCannot + "it names a folder, not a file"},
      {"C:\\" + std::string(4000, 'n'), kCannot + "its name is longer than 240 bytes"},
      {"C:\\esc\x1b]0;title\a", kCannot + "its name holds control characters"},
      {"C:\\csi\x1b[2J", kCannot + "its name holds control characters"},
      {"..\\..\\", "Nothing to download: orv://EVIL/..\\..\\ names no file, only a folder"},
  };
  for (const Case& c : cases) {
    Select("orv://EVIL/" + c.path);
    std::vector<std::string> before = pc.p.os().ListFolder("C:\\Zelk");
    bool asked = Download("C:\\Got");
    std::vector<std::string> now = pc.p.os().ListFolder("C:\\Zelk");
    if (c.outcome.find(' ') != std::string::npos) {
      EXPECT_FALSE(asked) << c.path;
      EXPECT_EQ(Line().caption, c.outcome) << c.path;
      EXPECT_EQ(now, before) << c.path;
      continue;
    }
    EXPECT_TRUE(asked) << c.path;
    EXPECT_NE(Line().caption.find(" " + c.outcome + " "), std::string::npos) << Line().caption;
    std::vector<std::string> added;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u) << c.path;
    std::string request = pc.p.Read("C:\\Zelk\\" + added[0]);
    EXPECT_NE(request.find("\r\nToPath C:\\Got\\" + c.outcome + "\r\n"), std::string::npos)
        << request;
  }
}

TEST_F(DownloadTest, TheDialogStartsInTheLastFolderUsedAfterARestart) {
  EXPECT_EQ(pc.nimbo.DLBox.DirBox, "C:\\Downloads");  // not the program's folder
  Select(kSong);
  Download("C:\\Kept");
  window::Nimbo restarted(pc.p.computer(), pc.tray);
  window::LoadWindow(restarted);
  EXPECT_EQ(restarted.DLBox.DirBox, "C:\\Kept");
}

// The line follows the record that carries its request's id, beside another download of the same
// file, and says "Downloaded" only when the file is where the record says.
TEST_F(DownloadTest, TheLineFollowsTheEnginesRecordOfTheDownloadToItsEnd) {
  struct Case {
    const char* state;
    const char* line;
    bool red;
    bool file_there = true;
  } cases[] = {
      {"done", "Downloaded far.mp3 to C:\\Downloads\\far.mp3 [open its folder]", false},
      {"done", "Download of far.mp3 failed: C:\\Downloads\\far.mp3 is not there", true, false},
      {"failed: PC2 has no such file", "Download of far.mp3 failed: PC2 has no such file", true},
      {"cancelled", "Download of far.mp3 cancelled", false},
  };
  Select(kFarSong);
  pc.Write("C:\\STATUS", "Engine running", "Yes");
  pc.p.os().CreateFolders("C:\\ORV\\Engine");
  // An older record of the same file: the line must not take its end for the new download's.
  WriteTransferRecord(pc.p.db(), kTransfers, 1, {{"", kFarSong}, {" state", "failed: long ago"}});
  int record = 1;
  for (const Case& c : cases) {
    ASSERT_TRUE(Download("C:\\Downloads"));
    EXPECT_EQ(Line().caption, "Downloading far.mp3 to C:\\Downloads: asked for");
    window::Reciever(pc.nimbo);
    EXPECT_EQ(Line().caption, "Downloading far.mp3 to C:\\Downloads: asked for");

    EngineRecords(++record, "done", false);
    window::Reciever(pc.nimbo);
    EXPECT_EQ(Line().caption, "Downloading far.mp3 to C:\\Downloads: asked for");

    EngineRecords(++record, "requested");
    window::Reciever(pc.nimbo);
    EXPECT_EQ(Line().caption, "Downloading far.mp3 to C:\\Downloads: 25%");
    EXPECT_FALSE(window::DownloadEnded(pc.nimbo));
    pc.Write(kTransfers, TransferKey(record, " waiting"), "waiting for PC2 since 21:04:10");
    window::Reciever(pc.nimbo);
    EXPECT_EQ(Line().caption,
              "Downloading far.mp3 to C:\\Downloads: 25%, waiting for PC2 since 21:04:10");

    if (c.file_there) pc.p.Write("C:\\Downloads\\far.mp3", "far tune");
    pc.Write(kTransfers, TransferKey(record, " state"), c.state);
    window::Reciever(pc.nimbo);
    EXPECT_EQ(Line().caption, c.line);
    EXPECT_EQ(Line().fore, c.red ? window::kRed : window::kBlack) << c.line;
    EXPECT_TRUE(window::DownloadEnded(pc.nimbo));
    // Only a file that arrived has a folder to show.
    window::OnFeedbackClick(pc.nimbo);
    bool arrived = std::string_view(c.line).starts_with("Downloaded ");
    EXPECT_EQ(pc.p.desktop().opened.size(), arrived ? 1u : 0u);
    pc.p.desktop().opened.clear();
    if (c.file_there) pc.p.os().Remove("C:\\Downloads\\far.mp3");
  }
}

TEST_F(DownloadTest, WithoutAnEngineTheLineSaysWhatTheDownloadWaitsFor) {
  Select(kFarSong);
  pc.p.os().CreateFolders("C:\\ORV\\Engine");
  ASSERT_TRUE(Download("C:\\Downloads"));
  EXPECT_EQ(Line().caption,
            "Download of far.mp3 waits: No message engine runs on this computer: start it with "
            "orv engine");
  EXPECT_EQ(Line().fore, window::kRed);
  EXPECT_FALSE(window::DownloadMoves(pc.nimbo));
  EngineRecords(1, "requested");  // an engine was started after all
  window::Reciever(pc.nimbo);
  EXPECT_EQ(Line().caption, "Downloading far.mp3 to C:\\Downloads: 25%");
  EXPECT_TRUE(window::DownloadMoves(pc.nimbo));
}

}  // namespace
