// The platform layer on a real prefix: drive links, path mapping, line reading, channels and the
// fake clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/line_reader.h"
#include "platform/os.h"
#include "platform/process_lock.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;
namespace fs = std::filesystem;

TEST(PrefixTest, IsLaidOutLikeAWinePrefix) {
  TempPrefix p;
  EXPECT_EQ(fs::read_symlink(p.root() + "/dosdevices/c:"), "../drive_c");
  EXPECT_EQ(fs::read_symlink(p.root() + "/dosdevices/z:"), "/");
  EXPECT_EQ(p.os().HostPath("C:\\Pathbook"), p.root() + "/dosdevices/c:/Pathbook");
  EXPECT_EQ(p.os().prefix().Drives(), (std::vector<char>{'C', 'Z'}));
}

TEST(PrefixTest, RemovingAPrefixNeverFollowsItsDriveLinks) {
  std::string outside = testing_support::MakeTempFolder();
  testing_support::WriteHostFile(outside + "/keep", "x");
  {
    TempPrefix p;
    fs::create_directory_symlink(outside, p.root() + "/dosdevices/d:");
  }
  EXPECT_TRUE(fs::exists(outside + "/keep"));
  testing_support::RemovePrefixFolder(outside);
}

TEST(PrefixTest, ChoosesFlagThenVariableThenHome) {
  auto env = [](std::map<std::string, std::string> vars) {
    return platform::Environment::Fixed(std::move(vars));
  };
  EXPECT_EQ(platform::Prefix::ChooseDir("/a", env({{"ORV_PREFIX", "/b"}})), "/a");
  EXPECT_EQ(platform::Prefix::ChooseDir(std::nullopt, env({{"ORV_PREFIX", "/b"}, {"HOME", "/h"}})),
            "/b");
  EXPECT_EQ(platform::Prefix::ChooseDir(std::nullopt, env({{"HOME", "/h"}})), "/h/.orv");
}

TEST(PrefixTest, MapsVirtualPathsWithoutRegardToCase) {
  TempPrefix p;
  p.Write("C:\\Music\\Song.MP3", "a");
  // Written past the mapping, which would take the name for the file above.
  testing_support::WriteHostFile(p.root() + "/drive_c/Music/song.mp3", "b");
  std::string music = p.root() + "/dosdevices/c:/Music/";
  struct Case {
    const char* path;
    std::string host;
  } cases[] = {
      {"C:\\Music\\Song.MP3", music + "Song.MP3"},  // exact spelling wins
      {"c:\\MUSIC\\song.mp3", music + "song.mp3"},  // exact name in a folder of other case
      {"C:\\music\\SONG.mp3", music + "Song.MP3"},  // some match: the first in name order
      {"C:/Music/new.txt", music + "new.txt"},      // new files keep their spelling
      {"C:\\MUSIC\\..\\..\\..\\Music\\\\.\\Song.MP3", music + "Song.MP3"},  // no climbing out
  };
  for (const Case& c : cases) EXPECT_EQ(p.os().HostPath(c.path), c.host) << c.path;
  EXPECT_THROW(p.os().HostPath("C:\\a:b"), platform::FileError);
  EXPECT_FALSE(p.os().Exists("orv://PC1/C:\\x"));
  EXPECT_EQ(p.os().StoredName("c:\\music\\SONG.MP3"), "Song.MP3");
}

// A name found missing is not looked for again while its folder stays as it was; every way a
// file can come into the folder must still be seen.
TEST(PrefixTest, AMissingFileIsSeenOnceItArrivesHoweverItCame) {
  struct Case {
    const char* how;
    std::function<void(const std::string& folder)> arrive;
  } cases[] = {
      {"written", [](const std::string& f) { testing_support::WriteHostFile(f + "/q.pof", "x"); }},
      {"moved in",
       [](const std::string& f) {
         testing_support::WriteHostFile(f + "/../elsewhere", "x");
         fs::rename(f + "/../elsewhere", f + "/Q.POF");
       }},
  };
  for (const Case& c : cases) {
    TempPrefix p;
    p.os().CreateFolders("C:\\Net");
    std::string folder = p.os().HostPath("C:\\Net");
    fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::hours(1));
    for (int look = 0; look < 2; ++look) EXPECT_FALSE(p.os().Exists("C:\\Net\\Q.pof")) << c.how;
    c.arrive(folder);
    EXPECT_TRUE(p.os().Exists("C:\\Net\\Q.pof")) << c.how;
  }
}

TEST(PrefixTest, HostPathsBecomeVirtualThroughTheClosestDrive) {
  TempPrefix p;
  p.Write("C:\\Music\\a.mp3", "a");
  EXPECT_EQ(p.os().VirtualPathOf(p.root() + "/drive_c/Music/a.mp3"), "C:\\Music\\a.mp3");
  EXPECT_EQ(p.os().VirtualPathOf(p.root() + "/drive_c"), "C:\\");
  EXPECT_EQ(p.os().VirtualPathOf("/etc/hostname"), "Z:\\etc\\hostname");
}

std::vector<std::pair<std::string, int64_t>> ReadLines(TempPrefix& p, const std::string& bytes) {
  p.Write("C:\\lines.txt", bytes);
  platform::File file = p.os().OpenRead("C:\\lines.txt");
  platform::LineReader reader(p.os(), file);
  std::vector<std::pair<std::string, int64_t>> lines;
  for (platform::Line line; reader.Next(line);) lines.emplace_back(line.text, line.start);
  return lines;
}

TEST(LineReaderTest, SplitsAtEveryKindOfLineEnd) {
  TempPrefix p;
  using Lines = std::vector<std::pair<std::string, int64_t>>;
  EXPECT_EQ(ReadLines(p, ""), Lines{});
  EXPECT_EQ(ReadLines(p, "a\r\nb\r\n"), (Lines{{"a", 0}, {"b", 3}}));
  EXPECT_EQ(ReadLines(p, "a\nb\rc"), (Lines{{"a", 0}, {"b", 2}, {"c", 4}}));
  EXPECT_EQ(ReadLines(p, "\r\n\r\n"), (Lines{{"", 0}, {"", 2}}));
  EXPECT_EQ(ReadLines(p, std::string("n\0l\r\n", 5)), (Lines{{std::string("n\0l", 3), 0}}));
}

TEST(LineReaderTest, HandlesLinesLongerThanItsBufferAndCrLfAcrossReads) {
  TempPrefix p;
  std::string long_line(3 * 64 * 1024 + 5, 'x');
  // The CR of the first line end falls on the last byte of the first read.
  std::string first(64 * 1024 - 1, 'a');
  auto lines = ReadLines(p, first + "\r\n" + long_line + "\rend");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, first);
  EXPECT_EQ(lines[1].first, long_line);
  EXPECT_EQ(lines[1].second, static_cast<int64_t>(first.size() + 2));
  EXPECT_EQ(lines[2].first, "end");
}

TEST(OsTest, HandsOutTheLowestFreeChannel) {
  TempPrefix p;
  p.Write("C:\\a", "");
  platform::File one = p.os().OpenRead("C:\\a");
  {
    platform::File two = p.os().OpenRead("C:\\a");
    EXPECT_EQ(two.channel(), 2);
  }
  platform::File again = p.os().OpenRead("C:\\a");
  EXPECT_EQ(one.channel(), 1);
  EXPECT_EQ(again.channel(), 2);
}

TEST(OsTest, RenameNeverReplacesAFile) {
  TempPrefix p;
  p.Write("C:\\a", "a");
  p.Write("C:\\b", "b");
  EXPECT_THROW(p.os().Rename("C:\\a", "C:\\B"), platform::FileError);
  EXPECT_EQ(p.Read("C:\\b"), "b");
}

// Logs and records quote what(), which reads the same on every host; a person is shown where on
// this host the file lies, whether the failure came from a path or from an open file.
TEST(OsTest, AFailureNamesTheHostFileOnlyInWhatAPersonIsShown) {
  TempPrefix p;
  p.Write("C:\\Data", "a file where a folder should be");
  p.Write("C:\\a", "a");
  std::string drive_c = fs::canonical(p.root()).string() + "/drive_c";
  struct Case {
    std::function<void()> fail;
    const char* logged;
    std::string shown;
  } cases[] = {
      {[&] { p.os().OpenAppend("C:\\Data\\x.dat"); },
       "cannot open for appending C:\\Data\\x.dat: Not a directory",
       "cannot open for appending C:\\Data\\x.dat (" + drive_c + "/Data/x.dat): Not a directory"},
      {[&] { p.os().CreateFolders("C:\\Data\\Sub"); },
       "cannot create the folder C:\\Data\\Sub: Not a directory",
       "cannot create the folder C:\\Data\\Sub (" + drive_c + "/Data/Sub): Not a directory"},
      {[&] { p.os().ListFolder("c:\\missing"); },
       "cannot list the folder c:\\missing: No such file or directory",
       "cannot list the folder c:\\missing (" + drive_c + "/missing): No such file or directory"},
      {[&] {
         platform::File file = p.os().OpenRead("C:\\a");
         p.os().Append(file, "b");
       },
       "cannot write to C:\\a: Bad file descriptor",
       "cannot write to C:\\a (" + drive_c + "/a): Bad file descriptor"},
  };
  for (const Case& c : cases) {
    try {
      c.fail();
      ADD_FAILURE() << "no failure: " << c.logged;
    } catch (const platform::FileError& e) {
      EXPECT_EQ(e.what(), std::string(c.logged));
      EXPECT_EQ(platform::ShownText(e), c.shown);
    }
  }
}

TEST(OsTest, HostPathVariablesReadAsVirtualPaths) {
  TempPrefix p(std::map<std::string, std::string>{{"TEMP", "/tmp"}, {"ORV", "C:\\ORVTEMP"}});
  EXPECT_EQ(p.os().EnvironmentVariable("TEMP"), "Z:\\tmp");
  EXPECT_EQ(p.os().EnvironmentVariable("ORV"), "C:\\ORVTEMP");
  EXPECT_EQ(p.os().EnvironmentVariable("TMP"), "");
}

// Each open of the file is a holder of its own, as another process would be.
TEST(ProcessLockTest, SharesGoTogetherAndTheWholeLockGoesAlone) {
  std::string path = testing_support::MakeTempFolder() + "/turn.lock";
  {
    std::optional<platform::ProcessLock> first = platform::ProcessLock::TryShare(path);
    std::optional<platform::ProcessLock> second = platform::ProcessLock::TryShare(path);
    EXPECT_TRUE(first && second);
    EXPECT_FALSE(platform::ProcessLock::TryTake(path, "whole"));
    EXPECT_EQ(platform::HeldLockRecord(path), std::nullopt);  // shares leave no record
  }
  std::optional<platform::ProcessLock> whole = platform::ProcessLock::TryTake(path, "pid 7");
  ASSERT_TRUE(whole);
  EXPECT_FALSE(platform::ProcessLock::TryShare(path));
  EXPECT_FALSE(platform::ProcessLock::TryTake(path, "another"));
  EXPECT_EQ(platform::HeldLockRecord(path), "pid 7");
  whole.reset();
  EXPECT_TRUE(platform::ProcessLock::TryShare(path));
  testing_support::RemovePrefixFolder(path.substr(0, path.rfind('/')));
}

TEST(FakeClockTest, CarriesIntoTheNextDay) {
  platform::FakeClock clock(platform::Moment{2024, 12, 31, 23, 59, 59, 900});
  clock.Sleep(std::chrono::milliseconds(200));
  platform::Moment m = clock.Now();
  EXPECT_EQ(std::tie(m.year, m.month, m.day, m.hour, m.minute, m.second, m.millisecond),
            std::make_tuple(2025, 1, 1, 0, 0, 0, 100));
}

// The wall time is compared with the times the host gives files: it may never fall behind the
// host's, and it runs ahead by what the clock was slept or advanced.
TEST(FakeClockTest, WallTimeRunsAheadOfTheHostsByWhatWasSleptOrAdvanced) {
  platform::SystemClock host;
  platform::FakeClock clock(platform::Moment{2005, 11, 12, 19, 16, 5, 570});
  int64_t before = host.WallNanoseconds();
  clock.Sleep(std::chrono::milliseconds(1500));
  clock.Advance(std::chrono::hours(1));
  int64_t read = clock.WallNanoseconds();
  int64_t after = host.WallNanoseconds();
  constexpr int64_t kAheadNs = 3'601'500'000'000;
  EXPECT_GE(read, before + kAheadNs);
  EXPECT_LE(read, after + kAheadNs);
}

}  // namespace
