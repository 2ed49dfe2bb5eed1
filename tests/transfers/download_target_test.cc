// Where a download may write: one plain name from the URL, in the chosen folder as it really
// lies, and never in a folder of the system.
#include "transfers/download_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/file_names.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Reasons are compared word for word, so the table also fixes which check speaks first: "." ends
// with a dot, yet it must be reported as a folder.
TEST(FileNameTest, OnlyAPlainNameThatAWindowsComputerCouldHoldIsFit) {
  struct Case {
    std::string name;
    std::string unfit;  // empty: fit
  };
  // The literal with \xc2\x9b is split because a hex escape would otherwise take the "2" after it
  // as another digit. Those two bytes are valid UTF-8 for the control character U+009B, so looking
  // only for bytes below 0x20 would miss it. "\xe6\xad" is the first two bytes of a three-byte
  // character.
  const Case cases[] = {
      {"song.mp3", ""},
      {"Ünïcödé 歌.mp3", ""},
      {"con.txt.bak", "its name is a device's on Windows"},  // only the part before the first dot
      {"COM10", ""},
      {"", "it names no file"},
      {".", "it names a folder, not a file"},
      {"..", "it names a folder, not a file"},
      {"CON", "its name is a device's on Windows"},
      {"nul.mp3", "its name is a device's on Windows"},
      {"Lpt9", "its name is a device's on Windows"},
      {"a:b", "its name holds one of < > : \" | ? *, which no Windows name holds"},
      {"what?", "its name holds one of < > : \" | ? *, which no Windows name holds"},
      {"a\\b", "it is a path, not one name"},
      {"trailing.", "its name ends with a dot or a blank"},
      {"trailing ", "its name ends with a dot or a blank"},
      {"bell\a", "its name holds control characters"},
      {"\x1b[31mred", "its name holds control characters"},
      {"csi\xc2\x9b"
       "2J",
       "its name holds control characters"},
      {"del\x7f", "its name holds control characters"},
      {"line\r\nbreak", "its name holds control characters"},
      {"latin1 \xe9t\xe9", "its name is not UTF-8 text"},
      {"overlong \xc0\xaf", "its name is not UTF-8 text"},
      {"cut \xe6\xad", "its name is not UTF-8 text"},
      {std::string(platform::kLongestFileName, 'a'), ""},
      {std::string(4000, 'a'), "its name is longer than 240 bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::UnfitFileName(c.name), c.unfit) << c.name;
  // Both kinds of slash part a path, so mixing them cannot smuggle a folder into the name.
  EXPECT_EQ(platform::LastName("C:\\Music\\x/../../ORV/h2_sl.txt"), "h2_sl.txt");
  // A path that ends in a separator gives the empty name, which UnfitFileName refuses as naming no
  // file.
  EXPECT_EQ(platform::LastName("..\\..\\"), "");
  // A colon is no separator here: the drive stays in the name, and UnfitFileName then refuses it
  // for the colon, as it does "a:b".
  EXPECT_EQ(platform::LastName("D:rel"), "D:rel");
}

TEST(DownloadTargetTest, TheFolderOfTheTargetIsCheckedWhereItReallyLies) {
  TempPrefix p;
  // ZELK_COMM and ORVC Spool name folders, which are closed to downloads as a whole. ORVC
  // Transfers and Nimbo interface name single files, so C:\Records\other.dat beside T.dat stays
  // allowed.
  p.Write(
      "C:\\Pathbook",
      "Temporary path=C:\\TEMP\r\nZELK_COMM=C:\\Requests\r\nORVC Transfers=C:\\Records\\T.dat\r\n"
      "Nimbo interface=C:\\Queues\\Nimbo.POF\r\nORVC Spool=C:\\Spool\r\n");
  for (const char* folder : {"C:\\TEMP", "C:\\Requests", "C:\\Records", "C:\\Queues", "C:\\Spool",
                             "C:\\ORV\\Engine", "C:\\Downloads\\Sub"}) {
    p.os().CreateFolders(folder);
  }
  std::string host = p.os().HostPath("C:\\Downloads");
  // The link is relative to C:\Downloads and so leads to C:\Requests; a check of the path's text
  // alone would let C:\Downloads\sneak\9000 through.
  ASSERT_EQ(symlink("../Requests", (host + "/sneak").c_str()), 0);
  struct Case {
    std::string target;
    std::string refusal;  // empty: a download may write there
  };
  const std::string system = " is a folder of the ORV system, where no download may write";
  const std::string replace = " is the ORV system's, and no download may replace it";
  // A refusal names the folder or file in the system's own spelling, whatever letters or route the
  // target used. In C:\Downloads\x/../../Requests/9000 the first ".." takes back x, which need not
  // exist, and the second leaves Downloads, so the file would land in C:\Requests.
  const Case cases[] = {
      {"C:\\Downloads\\song.mp3", ""},
      {"C:\\Downloads\\Sub\\..\\song.mp3", ""},
      {"C:\\Downloads\\9000", ""},
      {"C:\\Requests\\9000", "C:\\Requests" + system},
      {"c:\\requests\\9000", "C:\\Requests" + system},
      {"C:\\Downloads\\x/../../Requests/9000", "C:\\Requests" + system},
      {"C:\\Downloads\\sneak\\9000", "C:\\Requests" + system},
      {"Z:" + p.root() + "/drive_c/requests\\9000", "C:\\Requests" + system},
      {"C:\\Records\\t.DAT", "C:\\Records\\T.dat" + replace},
      {"C:\\Records\\other.dat", ""},
      {"C:\\Queues\\Nimbo.POF", "C:\\Queues\\Nimbo.POF" + replace},
      {"C:\\Spool\\PC1", "C:\\Spool" + system},
      {"C:\\TEMP\\DSP.Root.Pathbook.TMP", "C:\\TEMP" + system},
      {"C:\\ORV\\Engine\\Engine.EXE", "C:\\ORV" + system},
      {"C:\\pathbook", "C:\\Pathbook" + replace},
      {"C:\\Downloads\\CON", "its name is a device's on Windows"},
      {"C:\\Downloads\\..", "it names a folder, not a file"},
  };
  for (const Case& c : cases) {
    transfers::DownloadTarget target = transfers::OpenDownloadTarget(p.zelk(), c.target);
    EXPECT_EQ(target.refusal, c.refusal) << c.target;
    // An opened folder comes back exactly when there is no refusal, so a caller cannot end up with
    // both.
    EXPECT_EQ(target.folder.has_value(), c.refusal.empty()) << c.target;
  }
  transfers::DownloadTarget missing =
      transfers::OpenDownloadTarget(p.zelk(), "C:\\Nowhere\\song.mp3");
  EXPECT_TRUE(missing.refusal.starts_with("cannot open the folder C:\\Nowhere")) << missing.refusal;
}

// The last step of a download: what is at the name stays unless it may be replaced, and a link
// there is never followed.
TEST(DownloadTargetTest, AFileInTheFolderIsReplacedOnlyWhenAskedAndALinkThereNeverFollowed) {
  TempPrefix p;
  p.Write("C:\\Downloads\\mine.txt", "the user's");
  p.Write("C:\\Downloads\\part", "downloaded");
  p.Write("C:\\Elsewhere\\secret", "untouched");
  platform::Os& os = p.os();
  std::string host = os.HostPath("C:\\Downloads");
  // The link points outside the folder; the secret file behind it shows whether any of the calls
  // below followed it.
  ASSERT_EQ(symlink(os.HostPath("C:\\Elsewhere\\secret").c_str(), (host + "/link").c_str()), 0);
  platform::Folder folder = os.OpenFolder("C:\\Downloads");

  // The refused move must also leave "part" where it is, since the later move with replacement
  // still needs it.
  EXPECT_THROW(os.MoveIn(folder, "part", "mine.txt", false), platform::FileError);
  EXPECT_EQ(p.Read("C:\\Downloads\\mine.txt"), "the user's");
  // The lookup ignores case and gives the name as it stands on the disk.
  EXPECT_EQ(os.FindIn(folder, "MINE.TXT"), "mine.txt");
  EXPECT_THROW(os.OpenAppendIn(folder, "link"), platform::FileError);
  // Only a single name is taken relative to the open folder; one with a path in it could step out
  // of the folder.
  EXPECT_THROW(os.OpenAppendIn(folder, "../Elsewhere/secret"), platform::FileError);
  // A link counts as something at the name, so a move without replacement fails just as it does on
  // a plain file.
  EXPECT_THROW(os.MoveIn(folder, "part", "link", false), platform::FileError);
  EXPECT_EQ(p.Read("C:\\Elsewhere\\secret"), "untouched");

  os.MoveIn(folder, "part", "mine.txt", true);
  EXPECT_EQ(p.Read("C:\\Downloads\\mine.txt"), "downloaded");
  os.CopyInto("C:\\Elsewhere\\secret", folder, "copy", false);
  EXPECT_EQ(p.Read("C:\\Downloads\\copy"), "untouched");
  EXPECT_THROW(os.CopyInto("C:\\Downloads\\mine.txt", folder, "copy", false), platform::FileError);
  EXPECT_EQ(p.Read("C:\\Downloads\\copy"), "untouched");
  // "part" is gone because the move renamed it, the link still stands, and the refused copy left
  // no extra file behind.
  EXPECT_EQ(os.ListFolder("C:\\Downloads"), (std::vector<std::string>{"copy", "link", "mine.txt"}));
}

}  // namespace
