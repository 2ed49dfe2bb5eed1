// Downloads from a node that answers as a test tells it, through the engine of PC1.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "support/host_files.h"
#include "support/hostile_peer.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadHostFile;
using testing_support::WriteHostFile;

class HostileDownloadTest : public testing_support::HostilePeerFixture {};

TEST_F(HostileDownloadTest, AFileServedWholeArrivesByteForByte) {
  std::string bytes;
  for (int i = 0; i < 700000; ++i) bytes += static_cast<char>(i * 7 % 251);  // several chunks
  Serve(bytes);
  testing_support::ProcessResult got =
      Orv("PC1", {"get", "orv://EVIL/C:\\Files\\whole.bin", "C:\\Downloads\\"});
  ASSERT_EQ(got.status, 0) << got.out << got.err;
  EXPECT_EQ(ReadHostFile(Drive("PC1") + "/Downloads/whole.bin"), bytes);
  EXPECT_EQ(Fetches().substr(0, 27), "fetch C:\\Files\\whole.bin 0\n");
}

// EVIL names its files as it likes and serves the same bytes for any of them: what orv get on PC1
// (the headless window's download, through the window's dialog) makes of each name.
// The file lands in the folder chosen under the last name of the address, or the download is
// refused saying why; nothing lands anywhere else, and no request reaches the ZELK folder.
TEST_F(HostileDownloadTest, WhatAHostileNodeNamesLandsOnlyInTheChosenFolderOrIsRefusedSayingWhy) {
  Serve("evil bytes");
  const std::string got = Drive("PC1") + "/Got/";
  const std::string cannot = "orv: Cannot download this file: ";
  struct Case {
    std::string path;     // of orv://EVIL/...
    std::string outcome;  // the name the file takes in C:\Got, or what orv get says (exit 1)
    std::string target;   // empty: the folder C:\Got
  };
  const Case cases[] = {
      {"C:\\Music\\x/../../ORV/h2_sl.txt", "h2_sl.txt", ""},
      {"x/../../ORV/ZELK/9000", "9000", ""},
      {"/abs/name", "name", ""},
      {"Z:\\etc\\hostname", "hostname", ""},
      {"C:\\Song.mp3", "Song.mp3", ""},
      // The same name in other letters: the file there is asked about, and kept.
      {"C:\\SONG.MP3",
       "orv: Download of SONG.MP3 not started: C:\\Got\\SONG.MP3 was kept (--replace replaces it)",
       ""},
      {"..\\..\\", "orv: Nothing to download: orv://EVIL/..\\..\\ names no file, only a folder",
       ""},
      {"D:rel", cannot + "its name holds one of < > : \" | ? *, which no Windows name holds", ""},
      {"C:\\CON", cannot + "its name is a device's on Windows", ""},
      {"C:\\a\\..", cannot + "it names a folder, not a file", ""},
      {"C:\\" + std::string(4000, 'n'), cannot + "its name is longer than 240 bytes", ""},
      {"C:\\esc\x1b]0;title\a", cannot + "its name holds control characters", ""},
      {"C:\\csi\x1b[2J\x1b[31m", cannot + "its name holds control characters", ""},
      // A target of the user's own in the request folder.
      {"C:\\9001",
       "orv: Cannot download 9001: C:\\ORV is a folder of the ORV system, where no "
       "download may write",
       "C:\\ORV\\ZELK\\9001"},
  };
  std::set<std::string> landed;
  for (const Case& c : cases) {
    ProcessResult result =
        Orv("PC1", {"get", "orv://EVIL/" + c.path, c.target.empty() ? got : c.target});
    if (c.outcome.starts_with("orv: ")) {
      EXPECT_EQ(result.status, 1) << c.path;
      EXPECT_EQ(result.err, c.outcome + "\n") << c.path;
      continue;
    }
    EXPECT_EQ(result.status, 0) << c.path << result.err;
    EXPECT_TRUE(
        result.out.ends_with("Downloaded " + c.outcome + " to C:\\Got\\" + c.outcome + "\n"))
        << result.out;
    EXPECT_EQ(ReadHostFile(got + c.outcome), "evil bytes") << c.path;
    landed.insert(c.outcome);
  }
  // A name of the user's own takes a file whose name is refused.
  ProcessResult renamed =
      Orv("PC1", {"get", "orv://EVIL/C:\\bell\a", Drive("PC1") + "/Got/renamed.txt"});
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(ReadHostFile(got + "renamed.txt"), "evil bytes");
  landed.insert("renamed.txt");
  std::set<std::string> in_got;
  for (const auto& entry : std::filesystem::directory_iterator(got))
    in_got.insert(entry.path().filename().string());
  EXPECT_EQ(in_got, landed);
  EXPECT_TRUE(std::filesystem::is_empty(Drive("PC1") + "/ORV/ZELK"));
  EXPECT_FALSE(std::filesystem::exists(Drive("PC1") + "/ORV/h2_sl.txt"));

  // A file the user makes at the target while the download waits for EVIL survives it.
  Answer({"silent=1"});
  ProcessResult late;
  std::thread getting([&] { late = Orv("PC1", {"get", "orv://EVIL/C:\\late.txt", got}); });
  EXPECT_TRUE(WaitFor([&] { return Fetches().find("late.txt") != std::string::npos; }));
  WriteHostFile(got + "late.txt", "the user's");
  Serve("evil bytes");  // when asked again
  getting.join();
  EXPECT_EQ(late.status, 1);
  EXPECT_EQ(late.err,
            "orv: Download of late.txt failed: late.txt appeared in C:\\Got meanwhile, and was "
            "kept\n");
  EXPECT_EQ(ReadHostFile(got + "late.txt"), "the user's");
}

}  // namespace
