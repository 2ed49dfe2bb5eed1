// Uploads, deletions and listings that one node asks of another, between two engines of one
// computer through the spool: only inside the serving node's shared folder.
#include "engine/remote_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databank/entries.h"
#include "databank/serials.h"
#include "engine/delivery.h"
#include "engine/file_chunks.h"
#include "engine/transport/spool.h"
#include "support/engine_fixture.h"
#include "transfers/transfer_list.h"

namespace {

class RemoteFilesTest : public testing_support::EngineFixture {};

TEST(SharedFolderTest, OnlyPathsBelowTheSharedFolderCount) {
  struct Case {
    const char* path;
    const char* shared;
    bool inside;
  } cases[] = {
      {"C:\\Shared\\a.txt", "C:\\Shared", true},
      {"c:/shared/sub/a.txt", "C:\\Shared\\", true},
      {"C:\\Shared", "C:\\Shared", false},
      {"C:\\SharedX\\a.txt", "C:\\Shared", false},
      {"C:\\Shared\\..\\STATUS", "C:\\Shared", false},
      {"Shared\\a.txt", "C:\\Shared", false},
      {"C:\\Shared\\a.txt", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::InsideSharedFolder(c.path, c.shared), c.inside) << c.path;
}

// Two engines of one computer, PC1 asking and PC2 serving, through the spool.
TEST_F(RemoteFilesTest, UploadsDeletionsAndListingsOnlyInTheSharedFolder) {
  engine::Spool pc2_spool(p.os(), spool_folder, "PC2");
  engine::Engine pc2(p.computer(), pc2_spool);
  p.os().CreateFolders("C:\\Shared");
  // Two windows of chunks and a bit: the receiving node pulls an upload as it would a download.
  std::string mine(static_cast<size_t>(2 * engine::kWindowBytes + 1000), '\0');
  for (size_t i = 0; i < mine.size(); ++i) mine[i] = static_cast<char>(i * 7 + i / 4096);
  p.Write("C:\\ORV\\Test\\mine.bin", mine);
  // Gives the number of PC1's transfer, once both engines have nothing left to do.
  auto run = [&](const std::string& action, const std::string& from, const std::string& to) {
    int32_t id = databank::NextSerial(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer");
    engine::RequestRemote(e, action, "PC2", from, to);
    for (bool busy = true; busy;) {
      busy = engine::ReceiveSpool(pc2);
      busy = engine::ReceiveSpool(e) || busy;
    }
    return id;
  };
  auto state = [&](int32_t id) {
    return databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat",
                           "Transfer" + std::to_string(id) + " state");
  };
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\mine.bin")),
            "failed: refused by PC2: nothing is shared here");
  EXPECT_FALSE(p.Exists("C:\\Shared\\mine.bin"));

  p.Write("C:\\Pathbook", p.Read("C:\\Pathbook") + "ORVC Shared folder=C:\\Shared\r\n");
  int32_t uploaded = run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\mine.bin");
  EXPECT_EQ(state(uploaded), "done");
  EXPECT_EQ(databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat",
                            "Transfer" + std::to_string(uploaded) + " bytes"),
            std::to_string(mine.size()));
  EXPECT_TRUE(p.Read("C:\\Shared\\mine.bin") == mine);
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\gone.bin", "C:\\Shared\\gone.bin")),
            "failed: no such file C:\\ORV\\Test\\gone.bin");
  // An upload writes where a download may, and replaces nothing, in any letter case.
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\MINE.bin")),
            "failed: refused by PC2: mine.bin is there already");
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\CON")),
            "failed: refused by PC2: its name is a device's on Windows");
  EXPECT_EQ(state(run("Copy", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\..\\STATUS")),
            "failed: refused by PC2: outside the shared folder");
  // The folder itself is not inside it.
  EXPECT_EQ(state(run("Call_Directory", "", "C:\\Shared")),
            "failed: refused by PC2: outside the shared folder");
  p.os().CreateFolders("C:\\Shared\\Sub");
  EXPECT_EQ(state(run("Call_Directory", "", "C:\\Shared\\Sub")), "done");
  EXPECT_EQ(state(run("Delete", "", "C:\\Shared\\mine.bin")), "done");
  EXPECT_FALSE(p.Exists("C:\\Shared\\mine.bin"));
}

// A listing larger than the serving node's transport carries is answered without it: the asking
// node's transfer fails with the reason.
TEST_F(RemoteFilesTest, AListingTooBigForTheServersTransportFailsTheTransferWithTheReason) {
  engine::Spool narrow(p.os(), spool_folder, "PC2", 2048);
  engine::Engine pc2(p.computer(), narrow);
  p.os().CreateFolders("C:\\Shared\\Many");
  for (int n = 0; n < 400; ++n) p.Write("C:\\Shared\\Many\\file " + std::to_string(n), "");
  p.Write("C:\\Pathbook", p.Read("C:\\Pathbook") + "ORVC Shared folder=C:\\Shared\r\n");
  engine::RequestRemote(e, "Call_Directory", "PC2", "", "C:\\Shared\\Many");
  engine::ReceiveSpool(pc2);
  engine::ReceiveSpool(e);
  std::string state = databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state");
  EXPECT_TRUE(state.starts_with("failed: ") &&
              state.ends_with(" bytes is more than the spool takes (2048)"))
      << state;
  EXPECT_TRUE(std::filesystem::is_empty(spool_host + "/PC2/dead"));
}

// The uploading node records the size at once and the bytes as they go. A cancel on either side
// stops both: the receiving node drops what it holds.
TEST_F(RemoteFilesTest, AnUploadShowsItsProgressAndACancelOnEitherSideStopsBoth) {
  engine::Spool pc2_spool(p.os(), spool_folder, "PC2");
  engine::Engine pc2(p.computer(), pc2_spool);
  p.os().CreateFolders("C:\\Shared");
  p.Write("C:\\Pathbook", p.Read("C:\\Pathbook") + "ORVC Shared folder=C:\\Shared\r\n");
  std::string mine(static_cast<size_t>(2 * engine::kWindowBytes + 1000), 'm');
  p.Write("C:\\ORV\\Test\\mine.bin", mine);
  auto field = [&](int32_t id, const std::string& name) {
    return databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat",
                           "Transfer" + std::to_string(id) + name);
  };
  struct Case {
    bool at_uploader;
    const char* pull_state;
  } cases[] = {{true, "failed: refused by PC1: the upload was cancelled"}, {false, "cancelled"}};
  for (const Case& c : cases) {
    int32_t upload = databank::NextSerial(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer");
    int32_t pull = upload + 1;
    engine::RequestRemote(e, "Copy", "PC2", "C:\\ORV\\Test\\mine.bin", "C:\\Shared\\mine.bin");
    EXPECT_EQ(field(upload, " size"), std::to_string(mine.size()));
    EXPECT_EQ(field(upload, " bytes"), "");
    engine::ReceiveSpool(pc2);  // PC2 takes the upload up and asks for its first window
    engine::ReceiveSpool(e);
    EXPECT_EQ(field(upload, " bytes"), std::to_string(engine::kWindowBytes));
    ASSERT_TRUE(
        transfers::RequestCancel(p.computer(), std::to_string(c.at_uploader ? upload : pull)));
    for (bool busy = true; busy;) {
      busy = engine::EndCancelledUploads(e);
      busy = engine::ReceiveSpool(pc2) || busy;
      busy = engine::ReceiveSpool(e) || busy;
    }
    EXPECT_EQ(field(upload, " state"), "cancelled") << c.at_uploader;
    EXPECT_EQ(field(pull, " state"), c.pull_state);
    EXPECT_TRUE(p.os().ListFolder("C:\\Shared").empty()) << c.at_uploader;
  }
}

// An upload grants its one file to the node it was sent to, while it is under way: a fetch that
// names the upload with another token, or comes from another node, or comes after the upload
// ended, is refused.
TEST_F(RemoteFilesTest, AnUploadGrantsItsFileOnlyToItsReceiverWithItsToken) {
  p.Write("C:\\ORV\\Test\\mine.txt", "mine");
  engine::RequestRemote(e, "Copy", "PC2", "C:\\ORV\\Test\\mine.txt", "C:\\Shared\\mine.txt");
  std::string token = databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 token");
  engine::Spool pc3_spool(p.os(), spool_folder, "PC3");
  pc3_spool.Join();
  struct Case {
    engine::Spool* sender;
    std::string grant;
    engine::MessageKind answer;
  } cases[] = {{&pc3_spool, token, engine::MessageKind::kRefused},
               {nullptr, token + "x", engine::MessageKind::kRefused},
               {nullptr, token, engine::MessageKind::kChunk}};
  // The upload's request itself is not looked at here.
  engine::Spool pc2_spool(p.os(), spool_folder, "PC2");
  for (const std::string& name : pc2_spool.Waiting()) pc2_spool.Remove(name);
  for (const Case& c : cases) {
    engine::Spool& sender = c.sender ? *c.sender : pc2_spool;
    sender.Send(
        "PC1",
        {engine::MessageKind::kFetch,
         "",
         {{"Transfer", "9"}, {"Token", "t"}, {"Upload", "1"}, {"Grant", c.grant}, {"Offset", "0"}},
         ""});
    engine::ReceiveSpool(e);
    std::vector<std::string> waiting = sender.Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    std::string problem;
    EXPECT_EQ(sender.Read(waiting[0], problem)->kind, c.answer) << c.grant;
    sender.Remove(waiting[0]);
    if (c.answer == engine::MessageKind::kChunk) {
      EXPECT_EQ(databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 size"), "4");
      databank::Set(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state", "done");
    }
  }
}

}  // namespace
