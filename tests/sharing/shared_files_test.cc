// The files a computer shares: adding files and folders to its collection, removing and
// describing them, looking at them again, and reading a collection databank written by hand.
#include "sharing/shared_files.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "databank/entries.h"
#include "databank/serials.h"
#include "sharing/collection_databank.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

constexpr const char* kCollection = "C:\\ORV\\Nimbo\\Nimbo.dat";

std::vector<std::string> UrlsOf(const std::vector<sharing::SharedFile>& files) {
  std::vector<std::string> urls;
  for (const sharing::SharedFile& file : files) urls.push_back(file.url);
  return urls;
}

// Whether one of the problems holds the text.
bool Told(const std::vector<std::string>& problems, const std::string& text) {
  for (const std::string& problem : problems) {
    if (problem.find(text) != std::string::npos) return true;
  }
  return false;
}

class SharedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
  }
  // Sets the file's last change to 1 April 2005, 10:00 local time.
  void DateFirstOfApril(const std::string& path) {
    std::tm april{};
    april.tm_year = 105;
    april.tm_mon = 3;
    april.tm_mday = 1;
    april.tm_hour = 10;
    april.tm_isdst = -1;
    utimbuf times{mktime(&april), mktime(&april)};
    utime(p.os().HostPath(path).c_str(), &times);
  }
  sharing::AddOutcome Add(const std::vector<std::string>& paths, const std::string& text = "") {
    return sharing::AddShared(p.computer(), paths, text);
  }
  std::vector<std::string> Shared() { return UrlsOf(sharing::ListShared(p.computer())); }

  TempPrefix p;
};

TEST_F(SharedFilesTest, AddsFilesAndWholeFoldersOnceEach) {
  p.Write("C:\\Music\\b.mp3", "bb");
  p.Write("C:\\Music\\a.mp3", "a");
  p.Write("C:\\Music\\Live\\c.mp3", "ccc");
  p.Write("C:\\Docs\\d.txt", "dddd");
  DateFirstOfApril("C:\\Music\\a.mp3");
  sharing::AddOutcome first = Add({"C:\\Music\\", "c:/Docs/d.txt"}, "Mine");
  EXPECT_EQ(first.added, 4);
  EXPECT_EQ(first.already_shared, 0);
  EXPECT_TRUE(first.problems.empty()) << first.problems[0];
  EXPECT_EQ(Shared(), (std::vector<std::string>{
                          "orv://PC1/C:\\Music\\a.mp3", "orv://PC1/C:\\Music\\b.mp3",
                          "orv://PC1/C:\\Music\\Live\\c.mp3", "orv://PC1/C:\\Docs\\d.txt"}));
  // The entries as the search service and the responder read them, under the Pathbook's key.
  EXPECT_EQ(databank::Query(p.db(), "C:\\Pathbook", "Nimbo file data"), kCollection);
  std::string first_entry =
      "FileName1=orv://PC1/C:\\Music\\a.mp3\r\nDescribtion1=Mine\r\nSize1=1\r\n"
      "Modified1=04-01-2005 10:00:00\r\nFileName2=";
  EXPECT_NE(p.Read(kCollection).find(first_entry), std::string::npos) << p.Read(kCollection);

  // A host path is the virtual path it reaches: in the prefix's drive C:, elsewhere Z:.
  std::string elsewhere = testing_support::MakeTempFolder();
  testing_support::WriteHostFile(elsewhere + "/e.txt", "e");
  sharing::AddOutcome second =
      Add({p.root() + "/drive_c/Music/a.mp3", "C:\\MUSIC\\B.MP3", elsewhere + "/e.txt"});
  testing_support::RemovePrefixFolder(elsewhere);
  EXPECT_EQ(second.added, 1);
  EXPECT_EQ(second.already_shared, 2);
  std::vector<sharing::SharedFile> files = sharing::ListShared(p.computer());
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[4].number, 5);
  std::string z_path = "Z:" + elsewhere + "/e.txt";
  std::replace(z_path.begin(), z_path.end(), '/', '\\');
  EXPECT_EQ(files[4].path, z_path);
  EXPECT_EQ(files[3].size, 4);
  EXPECT_EQ(files[3].description, "Mine");
  EXPECT_EQ(databank::NextSerial(p.db(), kCollection, "FileName"), 6);
}

TEST_F(SharedFilesTest, WhatCannotBeSharedIsToldAndTheRestGoesOn) {
  p.Write("C:\\Share\\good.txt", "g");
  p.Write("C:\\Share\\Locked\\hidden.txt", "h");
  p.Write("C:\\Share\\bad\xff.txt", "b");
  p.Write("C:\\Share\\Bad\xc3\x28\\inside.txt", "b");
  p.Write("C:\\Share\\caf\xc3\xa9.txt", "c");  // UTF-8 is welcome
  p.os().fail = [](std::string_view operation, std::string_view path) {
    return operation == "list the folder" && path.ends_with("Locked");
  };
  sharing::AddOutcome outcome = Add({"C:\\No\\such.file", "", "C:\\Share"});
  EXPECT_EQ(outcome.added, 2);
  EXPECT_EQ(Shared(), (std::vector<std::string>{"orv://PC1/C:\\Share\\caf\xc3\xa9.txt",
                                                "orv://PC1/C:\\Share\\good.txt"}));
  EXPECT_TRUE(Told(outcome.problems, "C:\\No\\such.file: no such file or folder"));
  EXPECT_TRUE(Told(outcome.problems, "an empty path names no file"));
  EXPECT_TRUE(
      Told(outcome.problems, "cannot list the folder C:\\Share\\Locked: Permission denied"));
  EXPECT_TRUE(Told(outcome.problems, "C:\\Share\\bad\\xFF.txt: the name is not valid UTF-8"));
  EXPECT_TRUE(Told(outcome.problems, "C:\\Share\\Bad\\xC3(: the name is not valid UTF-8"));
  EXPECT_EQ(outcome.problems.size(), 5u);

  p.Write("C:\\STATUS", "Pulse=1000\r\n");
  sharing::AddOutcome nameless = Add({"C:\\Share\\good.txt"});
  EXPECT_EQ(nameless.added, 0);
  EXPECT_TRUE(Told(nameless.problems, "no Local ID"));
}

// A tree with every kind of thing a careless user or a hostile one leaves in a shared folder.
// Only the regular files inside it are shared; each other thing is told, with what a link points
// at, and counted as skipped (links, special files) or refused (names).
TEST_F(SharedFilesTest, WhatIsSharedStaysInsideTheFolderTheUserChose) {
  using namespace testing_support;
  std::string share = p.root() + "/drive_c/Share";
  p.Write("C:\\Share\\good.txt", "g");
  p.Write("C:\\Share\\Sub\\deep.txt", "d");
  p.Write("C:\\Outside\\secret.txt", "s");
  namespace fs = std::filesystem;
  fs::create_symlink("good.txt", share + "/alias.txt");
  fs::create_directory_symlink("Sub", share + "/inner");
  fs::create_directory_symlink("/", share + "/root");
  fs::create_directory_symlink("/etc", share + "/etc");
  fs::create_directory_symlink("../Outside", share + "/sibling");
  fs::create_symlink("loop", share + "/loop");
  fs::create_symlink("/no/such/place", share + "/nothing");
  fs::create_symlink("/dev/zero", share + "/zero");
  MakeFifo(share + "/fifo");
  MakeSocket(share + "/sock");
  bool device = MakeCharacterDevice(share + "/device");
  for (const char* name : {"new\nline.txt", "cr\r.txt", "tab\t.txt", "bad\xff.txt"}) {
    p.Write(std::string("C:\\Share\\") + name, "n");
  }
  sharing::AddOutcome outcome = Add({"C:\\Share"});
  EXPECT_EQ(Shared(), (std::vector<std::string>{"orv://PC1/C:\\Share\\alias.txt",
                                                "orv://PC1/C:\\Share\\good.txt",
                                                "orv://PC1/C:\\Share\\Sub\\deep.txt"}));
  const char* told[] = {
      "C:\\Share\\root: a link out of the folder being shared (to /), skipped",
      "C:\\Share\\etc: a link out of the folder being shared (to /etc), skipped",
      "C:\\Share\\sibling: a link out of the folder being shared (to ../Outside), skipped",
      "C:\\Share\\zero: a link out of the folder being shared (to /dev/zero), skipped",
      "C:\\Share\\loop: a link in a loop (to loop), skipped",
      "C:\\Share\\nothing: a link to nothing (to /no/such/place), skipped",
      "C:\\Share\\fifo: not a regular file (a FIFO, a socket or a device), skipped",
      "C:\\Share\\sock: not a regular file",
      "C:\\Share\\new\\x0Aline.txt: the name holds a line break, refused",
      "C:\\Share\\cr\\x0D.txt: the name holds a line break, refused",
      "C:\\Share\\tab\\x09.txt: the name holds a control character, refused",
      "C:\\Share\\bad\\xFF.txt: the name is not valid UTF-8, refused",
  };
  for (const char* text : told) EXPECT_TRUE(Told(outcome.problems, text)) << text;
  if (device) {
    EXPECT_TRUE(Told(outcome.problems, "C:\\Share\\device: not a regular file"));
  }
  EXPECT_EQ(outcome.added, 3);
  EXPECT_EQ(outcome.skipped, device ? 9 : 8);
  EXPECT_EQ(outcome.refused, 4);
  EXPECT_EQ(outcome.problems.size(), static_cast<size_t>(outcome.skipped + outcome.refused));
  // Where the folder really lay is kept with the collection, out of the readers' four keys.
  EXPECT_NE(p.Read(kCollection).find("Shared root1=C:\\Share\r\nReal root1=C:\\Share\r\n"),
            std::string::npos);

  // Given alone, a link is shared when it leads to a regular file, wherever that lies.
  struct Single {
    const char* path;
    int added;
    const char* told;
  } singles[] = {
      {"C:\\Share\\fifo", 0, "not a regular file"},
      {"C:\\Share\\zero", 0, "not a regular file"},
      {"C:\\Share\\nothing", 0, "a link to nothing (to /no/such/place)"},
      {"C:\\Share\\loop", 0, "a link in a loop"},
      {"C:\\Share\\sibling\\secret.txt", 1, nullptr},
  };
  for (const Single& single : singles) {
    sharing::AddOutcome alone = Add({single.path});
    EXPECT_EQ(alone.added, single.added) << single.path;
    if (single.told) {
      EXPECT_EQ(alone.skipped, 1) << single.path;
      EXPECT_TRUE(Told(alone.problems, std::string(single.path) + ": " + single.told))
          << single.path << ": " << alone.problems.front();
    }
  }
  EXPECT_NE(p.Read(kCollection)
                .find("Shared root2=C:\\Share\\sibling\\secret.txt\r\n"
                      "Real root2=C:\\Outside\\secret.txt\r\n"),
            std::string::npos)
      << p.Read(kCollection);
}

TEST_F(SharedFilesTest, ProgressIsToldAndACancelKeepsWhatWasFound) {
  for (int i = 0; i < 600; ++i) p.Write("C:\\Many\\" + std::to_string(1000 + i), "x");
  std::vector<size_t> told;
  sharing::AddOutcome outcome =
      sharing::AddShared(p.computer(), {"C:\\Many"}, "", [&](const sharing::AddProgress& at) {
        told.push_back(at.files_seen);
        EXPECT_EQ(at.current, "C:\\Many\\" + std::to_string(1000 + at.files_seen - 1));
        return told.size() < 2;
      });
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(told, (std::vector<size_t>{256, 512}));
  EXPECT_EQ(outcome.added, 512);
  EXPECT_EQ(sharing::ListShared(p.computer()).size(), 512u);
}

TEST_F(SharedFilesTest, AFolderReachedAgainThroughALinkIsWalkedOnce) {
  p.Write("C:\\Loop\\a.txt", "a");
  std::filesystem::create_directory_symlink(p.os().HostPath("C:\\Loop"),
                                            p.os().HostPath("C:\\Loop") + "/again");
  sharing::AddOutcome outcome = Add({"C:\\Loop"});
  EXPECT_EQ(outcome.added, 1);
  EXPECT_FALSE(outcome.cancelled);
}

// An add killed in the middle of its rewrite leaves the new collection half written beside the
// old one; the next writer takes that file up or removes it, whether or not it changes anything.
TEST_F(SharedFilesTest, WhatAKilledRewriteLeftIsGoneAfterTheNextAdd) {
  p.Write("C:\\a", "a");
  p.Write("C:\\b", "b");
  Add({"C:\\a"});
  std::string left = p.os().HostPath(kCollection) + ".orv-writing";
  for (const char* again : {"C:\\a", "C:\\b"}) {
    testing_support::WriteHostFile(left, "FileName1=orv://PC1/C:\\half");
    Add({again});
    EXPECT_FALSE(std::filesystem::exists(left)) << again;
  }
  EXPECT_EQ(Shared(), (std::vector<std::string>{"orv://PC1/C:\\a", "orv://PC1/C:\\b"}));
}

TEST_F(SharedFilesTest, RemovesByUrlByPathAndByFolder) {
  for (const char* name : {"a", "b", "c", "d", "e"}) p.Write(std::string("C:\\M\\") + name, "x");
  p.Write("C:\\M\\Sub\\f", "x");
  Add({"C:\\M"});
  int removed = sharing::RemoveShared(
      p.computer(), {"orv://pc1/c:\\m\\A", p.root() + "/drive_c/M/c", "C:\\M\\Sub", "C:\\M\\none"});
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(Shared(), (std::vector<std::string>{"orv://PC1/C:\\M\\b", "orv://PC1/C:\\M\\d",
                                                "orv://PC1/C:\\M\\e"}));
  EXPECT_EQ(databank::Query(p.db(), kCollection, "FileName3"), "orv://PC1/C:\\M\\e");
  EXPECT_EQ(databank::Query(p.db(), kCollection, "FileName4"), "");
  EXPECT_EQ(sharing::RemoveShared(p.computer(), {"C:\\"}), 3);
  EXPECT_EQ(p.Read(kCollection), "");
}

TEST_F(SharedFilesTest, DescribesByNumberAndRefusesANumberNoFileHas) {
  p.Write("C:\\a", "x");
  p.Write("C:\\b", "x");
  Add({"C:\\a", "C:\\b"}, "old");
  sharing::DescribeShared(p.computer(), 2, "Second, and new");
  EXPECT_EQ(databank::Query(p.db(), kCollection, "Describtion2"), "Second, and new");
  EXPECT_EQ(databank::Query(p.db(), kCollection, "Describtion1"), "old");
  for (int number : {0, 3, -1}) {
    EXPECT_THROW(sharing::DescribeShared(p.computer(), number, "x"), std::out_of_range);
  }
}

TEST_F(SharedFilesTest, RescanBringsEntriesUpToDateAndMarksFilesThatWent) {
  p.Write("C:\\a", "a");
  p.Write("C:\\b", "b");
  p.Write("C:\\c", "c");
  Add({"C:\\a", "C:\\b", "C:\\c"});
  databank::Set(p.db(), kCollection, "FileName4", "orv://PC2/C:\\theirs");
  p.Write("C:\\a", "grown");
  p.os().Remove("C:\\b");
  sharing::RescanOutcome outcome = sharing::RescanShared(p.computer());
  EXPECT_EQ(outcome.updated, 1);
  EXPECT_EQ(outcome.missing, 1);
  std::vector<sharing::SharedFile> files = sharing::ListShared(p.computer());
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].size, 5);
  EXPECT_TRUE(files[1].missing);
  EXPECT_EQ(files[1].size, 1);  // the last size known stays
  EXPECT_FALSE(files[2].missing);
  EXPECT_FALSE(files[3].missing);  // another computer's file is not looked at
  // The readers of the four keys see the entry as it was.
  EXPECT_EQ(databank::Query(p.db(), kCollection, "Size2"), "1");
  EXPECT_EQ(databank::Query(p.db(), kCollection, "Missing2"), "orv://PC1/C:\\b");

  // The mark goes with its file when the numbers move, and goes when the file is back.
  sharing::RemoveShared(p.computer(), {"C:\\a"});
  EXPECT_TRUE(sharing::ListShared(p.computer())[0].missing);
  p.Write("C:\\b", "back");
  outcome = sharing::RescanShared(p.computer());
  EXPECT_EQ(outcome.updated, 1);
  EXPECT_EQ(outcome.missing, 0);
  EXPECT_FALSE(sharing::ListShared(p.computer())[0].missing);
  EXPECT_EQ(databank::Query(p.db(), kCollection, "Missing1"), "");
}

// A rescan looks at each file as the engine would before serving it.
TEST_F(SharedFilesTest, RescanCountsAFileThatWouldNotBeServedAsMissing) {
  for (const char* name : {"fifo", "link", "kept"}) p.Write(std::string("C:\\Share\\") + name, "x");
  Add({"C:\\Share"});
  std::string share = p.root() + "/drive_c/Share";
  std::filesystem::remove(share + "/fifo");
  testing_support::MakeFifo(share + "/fifo");
  std::filesystem::remove(share + "/link");
  std::filesystem::create_symlink("/etc/passwd", share + "/link");
  EXPECT_EQ(sharing::RescanShared(p.computer()).missing, 2);
  std::vector<sharing::SharedFile> files = sharing::ListShared(p.computer());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_TRUE(files[0].missing);
  EXPECT_FALSE(files[1].missing);
  EXPECT_TRUE(files[2].missing);
}

TEST(CollectionDatabankTest, HandWrittenDatabanksAreReadAsTheReadersReadThem) {
  struct Case {
    const char* bytes;
    std::vector<std::string> urls;
    const char* problem;  // empty when none
  } cases[] = {
      {"FileName1=a\r\nFileName3=c\r\nFileName4=d\r\n",
       {"a", "c", "d"},
       "no FileName2: FileName3 and the entries after it close up the gap"},
      {"FileName3=c\r\n", {"c"}, "no FileName1 to FileName2: FileName3"},
      {"FileName1=a\r\nfilename1=b\r\n", {"a"}, "FileName1 is given twice"},
      {"FileName1=a\r\nFileName2=A\r\n", {"a"}, "FileName2 shares A again, as FileName1 does"},
      {"FileName1=a\r\nSize2=5\r\nDescribtion2=x\r\n", {"a"}, "the keys numbered 2 belong to no"},
      {"FileName1=a\r\nMissing2=b\r\n", {"a"}, ""},
      {"FileName1=\r\nFileName2=b\r\n", {"b"}, "no FileName1: FileName2"},
      {"FileName01=a\r\nFileName1=b\r\n", {"b"}, ""},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    sharing::Collection read = sharing::ParseCollection(c.bytes);
    std::vector<std::string> urls;
    for (const sharing::CollectionEntry& entry : read.entries) urls.push_back(entry.url);
    EXPECT_EQ(urls, c.urls) << c.bytes;
    if (*c.problem) {
      ASSERT_EQ(read.problems.size(), 1u) << c.bytes;
      EXPECT_NE(read.problems[0].find(c.problem), std::string::npos) << read.problems[0];
    } else {
      EXPECT_TRUE(read.problems.empty()) << c.bytes;
    }
  }
}

TEST(CollectionDatabankTest, WritingBackNumbersDenselyAndKeepsTheDatabanksOwnLines) {
  sharing::Collection read = sharing::ParseCollection(
      "INTERNAL FLAG = EXISTS!\r\nFileName2=orv://PC1/b\r\nSize2=7\r\nMissing2=orv://PC1/B\r\n"
      "FileName5=orv://PC1/e\r\nMissing5=orv://PC1/b\r\nMissing9=orv://PC1/e\r\n"
      "FileName01=kept as a line of its own\r\n");
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_TRUE(read.entries[0].missing);
  EXPECT_FALSE(read.entries[1].missing);  // a mark naming another file, or no entry, is void
  EXPECT_EQ(sharing::CollectionBytes(read),
            "INTERNAL FLAG = EXISTS!\r\nFileName01=kept as a line of its own\r\n"
            "FileName1=orv://PC1/b\r\nSize1=7\r\nMissing1=orv://PC1/b\r\n"
            "FileName2=orv://PC1/e\r\n");
}

TEST_F(SharedFilesTest, AChangeSetsAHandWrittenDatabankRightAndSaysWhatWasWrong) {
  p.Write(kCollection, "FileName2=orv://PC1/C:\\old\r\nDescribtion2=Old\r\n");
  p.Write("C:\\new", "n");
  sharing::SharedListing before = sharing::InspectShared(p.computer());
  ASSERT_EQ(before.files.size(), 1u);
  EXPECT_EQ(before.files[0].number, 1);
  EXPECT_EQ(before.problems.size(), 1u);
  sharing::AddOutcome outcome = Add({"C:\\new"});
  EXPECT_EQ(outcome.added, 1);
  EXPECT_TRUE(Told(outcome.problems, "no FileName1"));
  EXPECT_EQ(databank::Query(p.db(), kCollection, "FileName1"), "orv://PC1/C:\\old");
  EXPECT_EQ(databank::Query(p.db(), kCollection, "Describtion1"), "Old");
  EXPECT_EQ(databank::Query(p.db(), kCollection, "FileName2"), "orv://PC1/C:\\new");
  EXPECT_TRUE(sharing::InspectShared(p.computer()).problems.empty());
}

}  // namespace
