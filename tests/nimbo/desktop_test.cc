// The tray icon's record and moves, and the download dialog.
#include <gtest/gtest.h>

#include "nimbo/download_dialog.h"
#include "nimbo/tray.h"
#include "support/nimbo_computer.h"

namespace {

using testing_support::RecordingTray;

// Stands in for the window that the tray hides and restores. It keeps just the latest request, so
// a test reads from shown whether the tray code has called back yet.
class Host : public desktop::TrayHost {
 public:
  void HideWindow() override { shown = false; }
  void RestoreWindow() override { shown = true; }
  bool shown = true;
};

TEST(TrayTest, RecordIsTheShellsEightyEightBytes) {
  desktop::Tray tray;
  desktop::TrayInit(tray, "ORV Multimedia communications engine v101d", 0x1234, 0x99);
  std::array<uint8_t, 88> bytes = tray.record.Bytes();
  EXPECT_EQ(bytes[0], 88);
  // The number lies low byte first: 0x1234 is stored as 0x34 in byte 4 and 0x12 in byte 5.
  EXPECT_EQ(bytes[4] | bytes[5] << 8, 0x1234);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[12], 7);
  EXPECT_EQ(bytes[16] | bytes[17] << 8, 512);
  EXPECT_EQ(bytes[20], 0x99);
  // The tip fills bytes 24 to 87, the end of the record. The caption has 42 characters, its zero
  // byte makes 43, and 21 spaces fill the rest of the 64.
  std::string tip(reinterpret_cast<const char*>(bytes.data() + 24), 64);
  EXPECT_EQ(tip, std::string("ORV Multimedia communications engine v101d") + '\0' +
                     std::string(64 - 43, ' '));
  // A caption too long for the field is cut to 63 characters, which leaves the last byte for the
  // closing zero.
  desktop::TrayInit(tray, std::string(100, 'x'));
  EXPECT_EQ(tray.record.Tip(), std::string(63, 'x'));
  EXPECT_EQ(tray.record.tip[63], '\0');
}

TEST(TrayTest, StatusChangesTheIconOnlyWhileInTheTray) {
  desktop::Tray tray;
  RecordingTray shell;
  Host host;
  desktop::TrayInit(tray, "Caption");
  // Nothing reaches the shell before the icon is in the tray, but the status is kept: the later
  // add carries "Busy".
  desktop::SetTrayStatus(tray, shell, "Busy");
  EXPECT_TRUE(shell.calls.empty());
  desktop::MinimizeToTray(tray, shell, host);
  EXPECT_FALSE(host.shown);
  desktop::SetTrayStatus(tray, shell, "Busy");  // the same status: nothing
  desktop::SetTrayStatus(tray, shell, "Idle");
  // None of these is the button release that restores the window. The message is rounded, so 513.4
  // counts as 513 and not as 514.
  for (float message : {512.0f, 517.0f, 513.4f})
    desktop::TrayMouseMessage(tray, shell, host, message);
  EXPECT_FALSE(host.shown);
  desktop::TrayMouseMessage(tray, shell, host, 514.0f);
  EXPECT_TRUE(host.shown);
  // A new status takes the old icon out and adds another, hence the delete between the two adds.
  // The last delete comes from the click that restores the window.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"add Busy -- Caption", "delete",
                                                   "add Idle -- Caption", "delete"}));
}

class DownloadDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc.Load();
    pc.p.os().CreateFolders("C:\\Downloads\\Sub");
    pc.p.os().CreateFolders("C:\\ZELK");
    // Requests for files on other computers are written into this folder; the first one is the
    // file named 1.
    pc.Write("C:\\Pathbook", "ZELK_COMM", "C:\\ZELK");
  }
  testing_support::NimboComputer pc;
  desktop::DownloadDialog& dialog() { return pc.nimbo.DLBox; }
};

TEST_F(DownloadDialogTest, DrivesAndFoldersComeFromThePrefix) {
  EXPECT_EQ(dialog().Drivebox, (std::vector<std::string>{"C:", "Z:"}));
  desktop::SetFolder(dialog(), pc.p.os(), "C:\\Downloads");
  EXPECT_EQ(dialog().folders, std::vector<std::string>{"Sub"});
  desktop::OnDriveChange(dialog(), pc.p.os(), "Z:");
  EXPECT_EQ(dialog().DirBox, "Z:\\");
  desktop::OnButtonMouseDown(dialog().lOK);
  EXPECT_FALSE(dialog().lOK.border);
  desktop::OnButtonMouseUp(dialog().lOK);
  EXPECT_TRUE(dialog().lOK.border);
}

TEST_F(DownloadDialogTest, OkCopiesALocalFileIntoTheFolder) {
  pc.p.Write("C:\\Music\\a.mp3", "song");
  dialog().xDownloadURL = "orv://PC1/C:\\Music\\a.mp3";
  desktop::ShowDialog(dialog());
  // The folder ends in a backslash here and has none in the next test; either way the file's own
  // name is put directly under it.
  desktop::SetFolder(dialog(), pc.p.os(), "C:\\Downloads\\");
  EXPECT_TRUE(desktop::OnOkClick(dialog(), pc.p.zelk()));
  EXPECT_EQ(pc.p.Read("C:\\Downloads\\a.mp3"), "song");
  EXPECT_EQ(dialog().xDownloadURL, "");
  EXPECT_FALSE(dialog().visible);
}

TEST_F(DownloadDialogTest, OkAsksAnotherComputerForItsFile) {
  dialog().xDownloadURL = "orv://node7/song.mp3";
  desktop::SetFolder(dialog(), pc.p.os(), "C:\\Downloads");
  EXPECT_TRUE(desktop::OnOkClick(dialog(), pc.p.zelk()));
  // For a file on another computer, success means that the request was written, not that the file
  // has arrived.
  std::string message = pc.p.Read("C:\\ZELK\\1");
  EXPECT_NE(message.find("FromName node7\r\nFromPath song.mp3\r\nToPath C:\\Downloads\\song.mp3"),
            std::string::npos)
      << message;
  // OK has already been pressed, so a URL is set again for cancel to clear.
  dialog().xDownloadURL = "orv://node7/x";
  desktop::OnCancelClick(dialog());
  EXPECT_EQ(dialog().xDownloadURL, "");
}

}  // namespace
