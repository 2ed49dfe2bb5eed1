// The spool between the engines of one host, on a real spool folder: messages arrive whole and in
// order, and whatever else is found in the folders (links, FIFOs, huge files) is never trusted.
#include "engine/transport/spool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/dead_messages.h"
#include "engine/membership.h"
#include "engine/transport/message_format.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadHostFile;
using testing_support::TempPrefix;
using testing_support::WriteHostFile;

class SpoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc1.Join();
    pc2.Join();
  }
  void TearDown() override { testing_support::RemovePrefixFolder(cluster_host); }

  std::string Folder(const std::string& relative) { return spool_host + "/" + relative; }
  std::vector<std::string> Names(const std::string& relative) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder(relative)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Bodies(engine::Spool& spool) {
    std::vector<std::string> bodies;
    for (const std::string& name : spool.Waiting()) {
      std::string problem;
      bodies.push_back(spool.Read(name, problem)->body);
    }
    return bodies;
  }
  static unsigned Mode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
  }

  TempPrefix p;
  std::string cluster_host = testing_support::MakeTempFolder();
  // Made by the first node to join, as orv init does.
  std::string spool_host = cluster_host + "/spool";
  std::string spool_folder = *p.os().VirtualPathOf(spool_host);
  engine::Spool pc1{p.os(), spool_folder, "PC1"};
  engine::Spool pc2{p.os(), spool_folder, "PC2"};
};

TEST(SpoolMessageTest, RoundTripsAndRefusesWhatIsNoMessage) {
  engine::SpoolMessage message{
      engine::MessageKind::kChunk, "PC2", {{"Transfer", "3"}}, std::string("bytes\0\n\nmore", 12)};
  std::string problem;
  std::optional<engine::SpoolMessage> back =
      engine::ParseMessage(engine::FormatMessage(message), problem);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, engine::MessageKind::kChunk);
  EXPECT_EQ(back->from, "PC2");
  EXPECT_EQ(back->headers.at("Transfer"), "3");
  EXPECT_EQ(back->body, message.body);
  for (const char* bad :
       {"", "hello\n\nbody", "ORV-SPOOL 1\nKind: text\nFrom: ../x\n\nbody",
        "ORV-SPOOL 1\nFrom: PC2\n\nbody", "ORV-SPOOL 1\nKind: text\nFrom: PC2\n"}) {
    EXPECT_FALSE(engine::ParseMessage(bad, problem)) << bad;
  }
}

// Every kind goes by its own name on the wire; a name that is no kind's, however close to one, is
// refused with the name it gave, cut short.
TEST(SpoolMessageTest, EveryKindReadsBackAsItselfAndAnUnknownOneIsRefusedByName) {
  std::string problem;
  for (const engine::MessageKindName& named : engine::kMessageKindNames) {
    std::optional<engine::SpoolMessage> back =
        engine::ParseMessage(engine::FormatMessage({named.kind, "PC2", {}, ""}), problem);
    ASSERT_TRUE(back) << named.wire_name;
    EXPECT_EQ(back->kind, named.kind) << named.wire_name;
  }
  struct Case {
    std::string kind;
    std::string problem;
  } cases[] = {
      {"Text", "unknown kind [Text]"},
      {"tex", "unknown kind [tex]"},
      {"texts", "unknown kind [texts]"},
      {std::string(50, 'k'), "unknown kind [" + std::string(40, 'k') + "]"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(engine::ParseMessage("ORV-SPOOL 1\nKind: " + c.kind + "\nFrom: PC2\n\n", problem));
    EXPECT_EQ(problem, c.problem);
  }
}

TEST_F(SpoolTest, DeliversInOrderOnlyToKnownNodesInFoldersOfTheUserAlone) {
  for (const char* text : {"one", "two", "three"})
    EXPECT_TRUE(pc1.Send("PC2", {engine::MessageKind::kText, "", {}, text}));
  EXPECT_FALSE(pc1.Send("PC9", {engine::MessageKind::kText, "", {}, "lost"}));
  EXPECT_FALSE(pc1.Send("../PC2", {engine::MessageKind::kText, "", {}, "lost"}));
  EXPECT_EQ(Bodies(pc2), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(pc2.Nodes(), (std::vector<std::string>{"PC1", "PC2"}));
  for (const char* folder : {"", "/PC1", "/PC1/tmp", "/PC1/new", "/PC1/dead"})
    EXPECT_EQ(Mode(spool_host + folder), 0700u) << folder;
  EXPECT_EQ(Mode(Folder("PC2/new/" + pc2.Waiting()[0])), 0600u);
  EXPECT_TRUE(Names("PC1/tmp").empty());
}

// Links planted in the spool: nothing is written through them, nothing is read through them.
TEST_F(SpoolTest, NeverWritesOrDeliversThroughALink) {
  std::string outside = testing_support::MakeTempFolder();
  WriteHostFile(outside + "/precious", "precious bytes");
  fs::create_symlink(outside + "/precious", Folder("PC1/alive"));
  // A node whose tmp is a link still gets its messages; one whose new is a link is no node.
  fs::remove(Folder("PC2/tmp"));
  fs::create_directory_symlink(outside, Folder("PC2/tmp"));
  fs::create_directories(Folder("PC3"));
  fs::create_directory_symlink(outside, Folder("PC3/new"));
  fs::create_directory_symlink(outside, Folder("PC4"));

  pc1.Beat();
  EXPECT_TRUE(pc1.Send("PC2", {engine::MessageKind::kText, "", {}, "hello"}));
  EXPECT_FALSE(pc1.Send("PC3", {engine::MessageKind::kText, "", {}, "lost"}));
  EXPECT_FALSE(pc1.Send("PC4", {engine::MessageKind::kText, "", {}, "lost"}));

  EXPECT_EQ(ReadHostFile(outside + "/precious"), "precious bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Folder("PC1/alive"))));
  EXPECT_EQ(Mode(Folder("PC1/alive")), 0600u);
  EXPECT_EQ(Bodies(pc2), std::vector<std::string>{"hello"});
  EXPECT_EQ(pc1.Nodes(), (std::vector<std::string>{"PC1", "PC2"}));
  // A node's own folder that is a link is refused outright.
  EXPECT_THROW(engine::Spool(p.os(), spool_folder, "PC4").Join(), platform::FileError);
  testing_support::RemovePrefixFolder(outside);
}

TEST_F(SpoolTest, ReadsNoFifoDeviceFolderOrOversizedFile) {
  ::mkfifo(Folder("PC1/new/fifo").c_str(), 0600);
  fs::create_symlink("/dev/zero", Folder("PC1/new/zero"));
  fs::create_directory(Folder("PC1/new/folder"));
  WriteHostFile(Folder("PC1/new/huge"), "");
  fs::resize_file(Folder("PC1/new/huge"), engine::kMaxMessageBytes + 1);
  struct Case {
    const char* name;
    const char* problem;
  } cases[] = {
      {"fifo", "not a regular file"},
      {"zero", "a link, not a regular file"},
      {"folder", "not a regular file"},
      {"huge", "too big (more than 67108864 bytes)"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(pc1.Read(c.name, problem)) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
    pc1.SetAside(c.name);
  }
  EXPECT_TRUE(pc1.Waiting().empty());
  EXPECT_EQ(Names("PC1/dead"), (std::vector<std::string>{"fifo", "folder", "huge", "zero"}));
}

// What is set aside is kept for a person to look at, but only the newest, by count and by size:
// the oldest go first.
TEST_F(SpoolTest, TheDeadFolderKeepsOnlyTheNewest) {
  for (int i = 0; i < 5; ++i) {
    std::string name = "m" + std::to_string(i);
    WriteHostFile(Folder("PC1/new/" + name), std::string(1000, 'x'));
    pc1.SetAside(name);
  }
  std::string dead = pc1.DeadFolder();
  EXPECT_EQ(engine::KeepNewestDead(p.os(), dead, 3, 1 << 20),
            (std::vector<std::string>{"m0", "m1"}));
  EXPECT_EQ(engine::KeepNewestDead(p.os(), dead, 3, 1500), (std::vector<std::string>{"m2", "m3"}));
  EXPECT_EQ(Names("PC1/dead"), (std::vector<std::string>{"m4"}));
}

// A killed engine leaves a fresh heartbeat behind; its restart must not be taken for a second
// engine of the name.
TEST_F(SpoolTest, AHeartbeatCountsWhileItIsFreshAndItsProcessRuns) {
  pc1.Beat();
  int64_t now = p.os().WallNanoseconds();
  std::optional<engine::Heartbeat> living = pc1.LiveHeartbeat("PC1", now, engine::kAliveForNs);
  ASSERT_TRUE(living);
  EXPECT_EQ(living->pid, ::getpid());
  EXPECT_EQ(living->prefix, p.os().prefix().root());
  EXPECT_FALSE(pc1.Alive("PC1", now + engine::kAliveForNs + 1, engine::kAliveForNs));
  EXPECT_FALSE(pc1.Alive("PC2", now, engine::kAliveForNs));

  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  char heartbeat[64];
  std::snprintf(heartbeat, sizeof heartbeat, "%010d\n/elsewhere\n", static_cast<int>(gone));
  WriteHostFile(Folder("PC2/alive"), heartbeat);
  EXPECT_FALSE(pc1.Alive("PC2", p.os().WallNanoseconds(), engine::kAliveForNs));
}

// A full disk in the middle of a send: the error goes on and no temporary file stays behind.
TEST_F(SpoolTest, AFailedSendLeavesNothingBehind) {
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 1024;
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(pc1.Send("PC2", {engine::MessageKind::kText, "", {}, std::string(4096, 'x')}),
               platform::FileError);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  for (const char* folder : {"PC1/tmp", "PC2/tmp", "PC2/new"})
    EXPECT_TRUE(Names(folder).empty()) << folder;
}

}  // namespace
