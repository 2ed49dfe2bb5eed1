// Downloads between two engines on one spool, file by chunk: PC1 asks, PC2 serves. The chunks on
// their way are real spool messages, so a test can repeat, reorder or damage them in PC1's folder.
#include "engine/file_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "base/text.h"
#include "databank/entries.h"
#include "engine/delivery.h"
#include "engine/engine.h"
#include "engine/transfer_service.h"
#include "engine/transport/spool.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"
#include "support/transfer_records.h"
#include "transfers/transfer_list.h"

namespace {

using engine::kChunkBytes;
using engine::kWindowBytes;
using testing_support::ReadHostFile;
using testing_support::WriteHostFile;

constexpr int64_t kAnHourNs = 3600LL * 1000000000;

class FileChunksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Write("C:\\Pathbook", "Nimbo file data=C:\\Nimbo.dat\r\nZELK_COMM=C:\\ZELK\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
    p.os().CreateFolders("C:\\ORV\\Engine");
    p.os().CreateFolders("C:\\Downloads");
    pc1_spool.Join();
    pc2_spool.Join();
    pc2_spool.Beat();
  }
  void TearDown() override { testing_support::RemovePrefixFolder(spool_host); }

  // PC2 offers a file of that size; PC1 is asked through its ZELK folder to download it, to the
  // target given (else into C:\Downloads under the file's name), with the lines given after the
  // request's own.
  void AskForAFileOf(int64_t size, const std::string& to = "", const std::string& more = "") {
    std::mt19937 random(static_cast<unsigned>(size));
    content.resize(static_cast<size_t>(size));
    for (char& c : content) c = static_cast<char>(random());
    ++transfer;
    std::string name = "file" + std::to_string(transfer);
    p.Write("C:\\Music\\" + name, content);
    databank::Set(p.db(), "C:\\Nimbo.dat", "FileName" + std::to_string(transfer),
                  "orv://PC2/C:\\Music\\" + name);
    target = to.empty() ? "C:\\Downloads\\" + name : to;
    p.Write("C:\\ZELK\\1",
            "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\n"
            "FromName PC2\r\nFromPath C:\\Music\\" +
                name + "\r\nToPath " + target + "\r\n" + more);
    engine::WatchZelk(pc1);
  }
  // A download of a file of more than two windows, of which only the first five chunks arrive.
  void AskForAFileOfWhichFiveChunksArrive() {
    AskForAFileOf(2 * kWindowBytes + 5000);
    engine::ReceiveSpool(pc2);
    std::vector<std::string> chunks = Waiting("PC1");
    for (size_t i = 5; i < chunks.size(); ++i) std::filesystem::remove(chunks[i]);
    engine::ReceiveSpool(pc1);
    ASSERT_EQ(Recorded(" bytes"), std::to_string(5 * kChunkBytes));
  }
  std::string Recorded(const std::string& field) {
    return databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat",
                           testing_support::TransferKey(transfer, field));
  }
  // Both engines handle their spool until neither has anything left.
  void Pump(engine::Engine& receiver) {
    for (bool busy = true; busy;) {
      busy = engine::ReceiveSpool(pc2);
      busy = engine::ReceiveSpool(receiver) || busy;
    }
  }
  // The host files of the messages waiting for a node, oldest first.
  std::vector<std::string> Waiting(const std::string& node) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(spool_host + "/" + node + "/new"))
      files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Takes the fetches waiting for PC2 away, as a server that answers nothing; gives how many.
  size_t DropFetches() {
    std::vector<std::string> fetches = Waiting("PC2");
    for (const std::string& fetch : fetches) std::filesystem::remove(fetch);
    return fetches.size();
  }
  bool PartialFileLeft() {
    for (const std::string& name : p.os().ListFolder("C:\\Downloads"))
      if (name.ends_with(".part")) return true;
    return false;
  }

  testing_support::TempPrefix p;
  std::string spool_host = testing_support::MakeTempFolder();
  std::string spool_folder = *p.os().VirtualPathOf(spool_host);
  engine::Spool pc1_spool{p.os(), spool_folder, "PC1"};
  engine::Spool pc2_spool{p.os(), spool_folder, "PC2"};
  engine::Engine pc1{p.computer(), pc1_spool};
  engine::Engine pc2{p.computer(), pc2_spool};
  int transfer = 0;
  std::string content;
  std::string target;
};

TEST_F(FileChunksTest, AFileOfAnySizeArrivesWholeInBoundedChunks) {
  for (int64_t size : {int64_t{0}, int64_t{1}, kChunkBytes, 2 * kWindowBytes + 1000}) {
    AskForAFileOf(size);
    engine::ReceiveSpool(pc2);
    std::vector<std::string> chunks = Waiting("PC1");
    EXPECT_EQ(static_cast<int64_t>(chunks.size()),
              std::max<int64_t>(1, (std::min(size, kWindowBytes) + kChunkBytes - 1) / kChunkBytes))
        << size;
    for (const std::string& chunk : chunks)
      EXPECT_LE(std::filesystem::file_size(chunk), kChunkBytes + 512) << size;
    if (size > kWindowBytes) {
      engine::ReceiveSpool(pc1);
      EXPECT_EQ(Recorded(" bytes"), std::to_string(kWindowBytes));
      EXPECT_EQ(Recorded(" size"), std::to_string(size));
      EXPECT_FALSE(p.Exists(target));
    }
    Pump(pc1);
    EXPECT_EQ(Recorded(" state"), "done") << size;
    EXPECT_EQ(Recorded(" bytes"), std::to_string(size));
    EXPECT_TRUE(p.Read(target) == content) << size;
    EXPECT_FALSE(PartialFileLeft()) << size;
  }
}

// The size is known from the first chunk on, and the bytes so far are recorded with each chunk.
TEST_F(FileChunksTest, TheRecordShowsTheSizeAndTheBytesGrowingChunkByChunk) {
  int64_t size = 3 * kChunkBytes + 10;
  AskForAFileOf(size);
  EXPECT_EQ(Recorded(" size"), "");
  engine::ReceiveSpool(pc2);
  std::vector<std::string> chunks = Waiting("PC1");
  ASSERT_EQ(chunks.size(), 4u);
  std::string held = spool_host + "/held";
  std::filesystem::create_directory(held);
  for (const std::string& chunk : chunks)
    std::filesystem::rename(chunk, held + "/" + std::filesystem::path(chunk).filename().string());
  for (size_t i = 0; i < chunks.size(); ++i) {
    std::filesystem::rename(held + "/" + std::filesystem::path(chunks[i]).filename().string(),
                            chunks[i]);
    engine::ReceiveSpool(pc1);
    EXPECT_EQ(Recorded(" size"), std::to_string(size)) << i;
    EXPECT_EQ(Recorded(" bytes"),
              std::to_string(std::min(size, static_cast<int64_t>(i + 1) * kChunkBytes)));
  }
  EXPECT_EQ(Recorded(" state"), "done");
}

// A program asks for the stop; the engine ends the download at the next chunk that arrives, in its
// next round when none comes, or once it runs again. What arrived is removed, and the chunks still
// on their way are dropped.
TEST_F(FileChunksTest, ACancelledDownloadEndsAndLeavesNothingBehind) {
  enum class Noticed { kAtTheNextChunk, kInTheNextRound, kAfterARestart };
  for (Noticed noticed :
       {Noticed::kAtTheNextChunk, Noticed::kInTheNextRound, Noticed::kAfterARestart}) {
    AskForAFileOf(2 * kWindowBytes + 1000);
    engine::ReceiveSpool(pc2);
    engine::ReceiveSpool(pc1);  // the first window, which asks for the second on its way
    ASSERT_EQ(Recorded(" bytes"), std::to_string(kWindowBytes));
    std::string id = std::to_string(transfer);
    ASSERT_TRUE(transfers::RequestCancel(p.computer(), id));
    EXPECT_EQ(Recorded(" state"), "cancel requested");
    engine::Engine restarted(p.computer(), pc1_spool);
    engine::Engine& receiver = noticed == Noticed::kAfterARestart ? restarted : pc1;
    if (noticed != Noticed::kAtTheNextChunk) {
      EXPECT_TRUE(engine::KeepDownloadsMoving(receiver, p.os().WallNanoseconds()));
      EXPECT_EQ(Recorded(" state"), "cancelled");
    }
    Pump(receiver);
    EXPECT_EQ(Recorded(" state"), "cancelled");
    EXPECT_EQ(Recorded(" bytes"), std::to_string(kWindowBytes));
    EXPECT_FALSE(p.Exists(target));
    EXPECT_FALSE(PartialFileLeft());
    EXPECT_TRUE(Waiting("PC2").empty());
    EXPECT_FALSE(transfers::RequestCancel(p.computer(), id));
  }
}

// A chunk that comes again, or before the one it follows, is dropped; asking again from what has
// arrived fills the gap.
TEST_F(FileChunksTest, ARepeatedOrEarlyChunkIsDroppedAndTheFileStillArrivesWhole) {
  enum class Disorder { kRepeatTheFirst, kSwapTheSecondAndThird };
  for (Disorder disorder : {Disorder::kRepeatTheFirst, Disorder::kSwapTheSecondAndThird}) {
    AskForAFileOf(4 * kChunkBytes + 10);
    engine::ReceiveSpool(pc2);
    std::vector<std::string> chunks = Waiting("PC1");
    ASSERT_EQ(chunks.size(), 5u);
    if (disorder == Disorder::kRepeatTheFirst) {
      WriteHostFile(chunks[1] + "x", ReadHostFile(chunks[0]));  // between the second and third
    } else {
      std::string second = ReadHostFile(chunks[1]);
      WriteHostFile(chunks[1], ReadHostFile(chunks[2]));
      WriteHostFile(chunks[2], second);
    }
    Pump(pc1);
    for (int round = 0; round < 3 && Recorded(" state") == "requested"; ++round) {
      engine::KeepDownloadsMoving(pc1, p.os().WallNanoseconds() + engine::kLongestQuietNs);
      Pump(pc1);
    }
    EXPECT_EQ(Recorded(" state"), "done");
    EXPECT_TRUE(p.Read(target) == content);
    EXPECT_FALSE(PartialFileLeft());
  }
}

TEST_F(FileChunksTest, ADamagedFileFailsAndLeavesNothingBehind) {
  enum class Damage { kWrongChecksum, kChangedByte };
  for (Damage damage : {Damage::kWrongChecksum, Damage::kChangedByte}) {
    AskForAFileOf(2 * kChunkBytes);
    engine::ReceiveSpool(pc2);
    std::string last = Waiting("PC1").back();
    std::string message = ReadHostFile(last);
    if (damage == Damage::kWrongChecksum) {
      size_t at = message.find("Checksum: ") + 10;
      message.replace(at, 8, engine::ChecksumText(content + "x"));
    } else {
      message.back() ^= 1;
    }
    WriteHostFile(last, message);
    Pump(pc1);
    EXPECT_EQ(Recorded(" state"), "failed: the file arrived damaged");
    EXPECT_FALSE(p.Exists(target));
    EXPECT_FALSE(PartialFileLeft());
  }
}

// The serving node takes the checksum as it sends, window after window; a file that changed in
// between is checked as it is at its end, so that a mix of its old and new bytes never passes.
TEST_F(FileChunksTest, AFileChangedAtItsSourceWhileItTravelsFails) {
  AskForAFileOf(2 * kWindowBytes + 1000);
  engine::ReceiveSpool(pc2);  // the first window
  content[0] ^= 1;
  p.Write("C:\\Music\\file" + std::to_string(transfer), content);
  Pump(pc1);
  EXPECT_EQ(Recorded(" state"), "failed: the file arrived damaged");
  EXPECT_FALSE(PartialFileLeft());
}

// A partial file that cannot grow, or cannot take the target's place, fails the download at once;
// left waiting, it would fail the same way at every fetch.
TEST_F(FileChunksTest, APartialFileThatCannotBeWrittenFailsTheDownload) {
  for (const char* operation : {"append", "rename"}) {
    p.os().fail = [&](std::string_view op, std::string_view path) {
      return op == operation && path.ends_with(".part");
    };
    AskForAFileOf(kChunkBytes + 1);
    Pump(pc1);
    EXPECT_TRUE(Recorded(" state").starts_with("failed: ")) << operation << Recorded(" state");
    EXPECT_FALSE(p.Exists(target)) << operation;
    EXPECT_FALSE(PartialFileLeft()) << operation;
  }
}

// Chunks on their way are lost (the serving engine died, or the receiving one); PC1 asks again
// from the bytes it holds, once its engine starts again or once it has heard nothing for a while
// and PC2's engine lives.
TEST_F(FileChunksTest, AnInterruptedDownloadGoesOnFromTheBytesThatArrived) {
  enum class Interruption { kReceiverRestarts, kServerFallsSilent };
  for (Interruption interruption :
       {Interruption::kReceiverRestarts, Interruption::kServerFallsSilent}) {
    ASSERT_NO_FATAL_FAILURE(AskForAFileOfWhichFiveChunksArrive());

    engine::Engine restarted(p.computer(), pc1_spool);
    engine::Engine& receiver = interruption == Interruption::kReceiverRestarts ? restarted : pc1;
    int64_t now = p.os().WallNanoseconds();
    if (interruption == Interruption::kServerFallsSilent) {
      EXPECT_FALSE(engine::KeepDownloadsMoving(receiver, now));
      now += engine::kQuietBeforeAskingAgainNs;
      pc2_spool.Leave();  // its engine is down: asking now would only pile up fetches
      EXPECT_FALSE(engine::KeepDownloadsMoving(receiver, now));
      pc2_spool.Beat();
    }
    ASSERT_TRUE(engine::KeepDownloadsMoving(receiver, now));
    std::vector<std::string> fetches = Waiting("PC2");
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_NE(ReadHostFile(fetches[0]).find("\nOffset: " + std::to_string(5 * kChunkBytes) + "\n"),
              std::string::npos)
        << ReadHostFile(fetches[0]);
    Pump(receiver);
    EXPECT_EQ(Recorded(" state"), "done");
    EXPECT_TRUE(p.Read(target) == content);
  }
}

// What the collection lists may have become something else since: PC2 refuses it at the first
// fetch, without waiting on it and without a dead message, and PC1's download ends there with
// PC2's reason; nothing asks again.
TEST_F(FileChunksTest, AListedFileThatMayNotBeServedIsRefusedOnceWithTheReason) {
  namespace fs = std::filesystem;
  std::string music = p.os().HostPath("C:\\Music");
  struct Case {
    const char* what;
    std::function<void(const std::string& host)> make;
    const char* reason;
  } cases[] = {
      {"a FIFO", [](const std::string& host) { testing_support::MakeFifo(host); },
       "not a regular file"},
      {"a socket", [](const std::string& host) { testing_support::MakeSocket(host); },
       "not a regular file"},
      {"a link to /dev/zero",
       [](const std::string& host) { fs::create_symlink("/dev/zero", host); }, "no longer shared"},
      {"a link to /etc/passwd",
       [](const std::string& host) { fs::create_symlink("/etc/passwd", host); },
       "no longer shared"},
      {"gone", [](const std::string&) {}, "no such file"},
      {"unreadable",
       [this](const std::string& host) {
         WriteHostFile(host, "x");
         p.os().fail = [](std::string_view operation, std::string_view) {
           return operation == "open for reading";
         };
       },
       "cannot be read: Permission denied"},
      // Shared as a folder, which is then moved away and replaced by a link to another one that
      // holds a file of the same name.
      {"in a shared folder replaced by a link",
       [&](const std::string& host) {
         std::string name = fs::path(host).filename().string();
         databank::Set(p.db(), "C:\\Nimbo.dat", "Shared root1", "C:\\Music");
         databank::Set(p.db(), "C:\\Nimbo.dat", "Real root1", p.os().RealPath("C:\\Music"));
         fs::rename(music, music + " before");
         WriteHostFile(p.root() + "/drive_c/Elsewhere/" + name, "elsewhere");
         fs::create_directory_symlink("Elsewhere", music);
       },
       "no longer shared"},
  };
  for (const Case& c : cases) {
    AskForAFileOf(1000);
    std::string host = music + "/file" + std::to_string(transfer);
    fs::remove(host);
    c.make(host);
    Pump(pc1);
    p.os().fail = nullptr;
    EXPECT_EQ(Recorded(" state"), std::string("failed: refused by PC2: ") + c.reason) << c.what;
    EXPECT_FALSE(PartialFileLeft()) << c.what;
    EXPECT_EQ(pc2.messages_set_aside, 0) << c.what;
    EXPECT_FALSE(engine::KeepDownloadsMoving(pc1, p.os().WallNanoseconds() + kAnHourNs)) << c.what;
    EXPECT_TRUE(Waiting("PC2").empty()) << c.what;
  }
}

// A link inside the shared folder to a file in it is served as the file it leads to.
TEST_F(FileChunksTest, ALinkToAFileInsideTheSharedFolderIsServed) {
  AskForAFileOf(3 * kChunkBytes);
  std::string host = p.os().HostPath("C:\\Music\\file1");
  std::filesystem::rename(host, host + ".real");
  std::filesystem::create_symlink("file1.real", host);
  Pump(pc1);
  EXPECT_EQ(Recorded(" state"), "done");
  EXPECT_TRUE(p.Read(target) == content);
}

// The asker's request id goes into the transfer's record, so that two downloads of one file at
// once are told apart; an id that is not one as an asker draws it is not recorded.
TEST_F(FileChunksTest, ARequestIdIsRecordedWithItsTransfer) {
  AskForAFileOf(10, "", "RequestId 0f3a-77\r\n");
  EXPECT_EQ(Recorded(" request"), "0f3a-77");
  AskForAFileOf(10, "C:\\Downloads\\other.bin", "RequestId two words\x1b[2J\r\n");
  EXPECT_EQ(Recorded(" request"), "");
  EXPECT_EQ(Recorded(" state"), "requested");
}

// A download that gets no byte asks again less and less often (after 3, 6, 12 s, ...), says
// meanwhile what it waits for, and fails at the stall limit with why: the serving engine lives
// and sent nothing, or it is gone. What arrived stays, and a retry goes on from there once the
// server answers again, to a file whole byte for byte.
TEST_F(FileChunksTest, AStalledDownloadFailsAtTheStallLimitAndARetryGoesOnFromWhatArrived) {
  constexpr int64_t kSecondNs = 1000000000;
  p.Write("C:\\Pathbook",
          "Nimbo file data=C:\\Nimbo.dat\r\nZELK_COMM=C:\\ZELK\r\nORVC Stall limit=40\r\n");
  struct Stall {
    bool server_lives;
    size_t fetches;  // asked again within the limit
    std::string state;
  };
  for (const Stall& stall : {Stall{true, 3, "failed: PC2 sent nothing for 40 s"},
                             Stall{false, 0, "failed: PC2 is gone"}}) {
    ASSERT_NO_FATAL_FAILURE(AskForAFileOfWhichFiveChunksArrive());
    DropFetches();
    if (!stall.server_lives) pc2_spool.Leave();
    int64_t start = p.os().WallNanoseconds();
    size_t fetches = 0;
    for (int64_t second = 1; second < 40; ++second) {
      engine::KeepDownloadsMoving(pc1, start + second * kSecondNs);
      fetches += DropFetches();
    }
    EXPECT_EQ(fetches, stall.fetches) << stall.state;  // at 3, 9 and 21 s; the next at 45
    std::optional<transfers::Transfer> shown =
        transfers::FindTransfer(p.computer(), std::to_string(transfer));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(transfers::ShownState(*shown).starts_with("requested, waiting for PC2 since "))
        << transfers::ShownState(*shown);
    EXPECT_TRUE(engine::KeepDownloadsMoving(pc1, start + 40 * kSecondNs));
    EXPECT_EQ(Recorded(" state"), stall.state);
    EXPECT_TRUE(PartialFileLeft());
    EXPECT_FALSE(p.Exists(target));

    pc2_spool.Beat();
    ASSERT_TRUE(transfers::RequestRetry(p.computer(), std::to_string(transfer)));
    engine::WatchZelk(pc1);
    ++transfer;
    EXPECT_EQ(Recorded(" state"), "requested");
    EXPECT_EQ(Recorded(" bytes"), std::to_string(5 * kChunkBytes));
    std::vector<std::string> asked = Waiting("PC2");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(ReadHostFile(asked[0]).find("\nOffset: " + std::to_string(5 * kChunkBytes) + "\n"),
              std::string::npos);
    Pump(pc1);
    EXPECT_EQ(Recorded(" state"), "done");
    EXPECT_EQ(Recorded(" waiting"), "");
    EXPECT_TRUE(p.Read(target) == content);
    EXPECT_FALSE(PartialFileLeft());
  }
}

// A serving node whose file is shorter than the size it announced (it shrank while it was sent)
// marks the end of what it sent with its checksum; the download fails at once with how far it
// came, and removes what arrived, for the bytes may be of another file.
TEST_F(FileChunksTest, AServerThatStopsShortOfTheSizeItAnnouncedFailsTheDownloadAtOnce) {
  AskForAFileOf(kChunkBytes + 1000);
  ASSERT_EQ(DropFetches(), 1u);
  std::string id = std::to_string(transfer);
  engine::SpoolMessage fetch{engine::MessageKind::kFetch,
                             "PC1",
                             {{"Transfer", id},
                              {"Token", Recorded(" token")},
                              {"Path", "C:\\Music\\file" + id},
                              {"Offset", "0"}},
                             ""};
  platform::File file = p.os().OpenRegular("C:\\Music\\file" + id);
  engine::SendChunks(pc2, fetch, file, kChunkBytes + 2000, 0);
  p.os().Close(file);
  engine::ReceiveSpool(pc1);
  EXPECT_EQ(Recorded(" state"), "failed: PC2 sent 263,144 of 264,144 bytes");
  EXPECT_FALSE(PartialFileLeft());
  EXPECT_FALSE(p.Exists(target));
  EXPECT_TRUE(Waiting("PC2").empty());  // nothing asks for the rest
}

// A server whose transport carries less than a chunk refuses the fetch with the reason, and the
// download fails at once; a fetch whose refusal (the token it echoes) is too big to go is set
// aside at its first try. The server goes on with the messages behind both.
TEST_F(FileChunksTest, WhatIsTooBigForTheServersTransportFailsOnceAndIsNotTriedAgain) {
  engine::Spool narrow(p.os(), spool_folder, "PC2", 64 * 1024);
  engine::Engine server(p.computer(), narrow);
  AskForAFileOf(kChunkBytes + 1);
  engine::SpoolMessage hostile{
      engine::MessageKind::kFetch,
      "",
      {{"Transfer", "1"}, {"Token", std::string(70000, 't')}, {"Path", "C:\\x"}},
      ""};
  ASSERT_TRUE(pc1_spool.Send("PC2", hostile));
  engine::ReceiveSpool(server);
  EXPECT_TRUE(Waiting("PC2").empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(spool_host + "/PC2/dead"),
                          std::filesystem::directory_iterator()),
            1);
  engine::ReceiveSpool(pc1);
  std::string state = Recorded(" state");
  EXPECT_TRUE(state.starts_with("failed: refused by PC2: ")) << state;
  EXPECT_TRUE(state.ends_with(" bytes is more than the spool takes (65536)")) << state;
  EXPECT_FALSE(PartialFileLeft());
}

// A request too big for the asking node's own transport fails its transfer at once, with the
// reason for the user, and is not read again.
TEST_F(FileChunksTest, ARequestTooBigForTheAskingNodesTransportFailsItsTransferAtOnce) {
  engine::Spool narrow(p.os(), spool_folder, "PC1", 64 * 1024);
  engine::Engine asking(p.computer(), narrow);
  std::string far = "C:\\" + std::string(70000, 'x');
  const std::string requests[] = {
      "fteAction Copy\r\nFromName PC2\r\nFromPath " + far + "\r\nToPath C:\\Downloads\\far",
      "fteAction Call_Directory\r\nToName PC2\r\nToPath " + far,
  };
  for (const std::string& request : requests) {
    ++transfer;
    p.Write("C:\\ZELK\\1",
            "--- Entry by CFP Default on 12-13-2026 10:00:00\r\n" + request + "\r\n");
    engine::WatchZelk(asking);
    std::string state = Recorded(" state");
    EXPECT_TRUE(state.starts_with("failed: ") &&
                state.ends_with(" bytes is more than the spool takes (65536)"))
        << state;
    EXPECT_FALSE(p.Exists("C:\\ZELK\\1"));
  }
  EXPECT_TRUE(Waiting("PC2").empty());
  EXPECT_FALSE(PartialFileLeft());
}

// Any program of this computer may write a request into the ZELK folder: its target is checked
// as the window checks one, and again as the file takes its place.
TEST_F(FileChunksTest, ARequestedTargetOutsideWhereADownloadMayWriteIsRefusedWithItsReason) {
  p.os().CreateFolders("C:\\ORV\\ZELK");
  std::string downloads = p.os().HostPath("C:\\Downloads");
  std::filesystem::create_directory_symlink("../ZELK", downloads + "/requests");
  const std::string system = " is a folder of the ORV system, where no download may write";
  struct Case {
    std::string to;
    std::string reason;
  };
  const Case cases[] = {
      {"C:\\Downloads\\x/../../ZELK/9000", "C:\\ZELK" + system},
      {"C:\\Downloads\\requests\\9001", "C:\\ZELK" + system},
      {"C:\\ORV\\ZELK\\9002", "C:\\ORV" + system},
      {"C:\\Downloads\\..", "it names a folder, not a file"},
      {"C:\\Downloads\\CON", "its name is a device's on Windows"},
      {"C:\\Downloads\\esc\x1b]0;title\a", "its name holds control characters"},
      {"C:\\Downloads\\" + std::string(4000, 'n'), "its name is longer than 240 bytes"},
  };
  for (const Case& c : cases) {
    AskForAFileOf(1000, c.to);
    EXPECT_EQ(Recorded(" state"), "failed: " + c.reason) << c.to;
    EXPECT_TRUE(Waiting("PC2").empty()) << c.to;  // nothing was asked of PC2
  }
  EXPECT_TRUE(p.os().ListFolder("C:\\ZELK").empty());
  EXPECT_TRUE(p.os().ListFolder("C:\\ORV\\ZELK").empty());
  EXPECT_EQ(p.os().ListFolder("C:\\Downloads"), std::vector<std::string>{"requests"});

  // The folder is checked again as the file arrives: it became a link to the ZELK folder.
  p.os().CreateFolders("C:\\Later");
  AskForAFileOf(1000, "C:\\Later\\9003");
  ASSERT_EQ(Recorded(" state"), "requested");
  engine::ReceiveSpool(pc2);
  std::filesystem::rename(p.os().HostPath("C:\\Later"), p.os().HostPath("C:\\Earlier"));
  std::filesystem::create_directory_symlink("ZELK", p.root() + "/drive_c/Later");
  Pump(pc1);
  EXPECT_EQ(Recorded(" state"), "failed: C:\\ZELK" + system);
  EXPECT_TRUE(p.os().ListFolder("C:\\ZELK").empty());
}

// The last step takes the target's place only where nothing is, unless the request said to
// replace; names that differ only in letter case are one file, and two downloads never share it.
TEST_F(FileChunksTest, AFileThatAppearedAtTheTargetMeanwhileIsKeptUnlessReplacingWasAsked) {
  struct Case {
    std::string more;  // lines after the request's own
    bool replaced;
  };
  for (const Case& c : {Case{"", false}, Case{"Replace Yes\r\n", true}}) {
    AskForAFileOf(2 * kWindowBytes, "", c.more);
    ASSERT_EQ(Recorded(" state"), "requested");
    engine::ReceiveSpool(pc2);
    engine::ReceiveSpool(pc1);
    // The user saves a file of that name in another letter case while the download runs.
    std::string name = target.substr(target.find_last_of('\\') + 1);
    p.Write("C:\\Downloads\\" + text::Upper(name), "the user's");
    Pump(pc1);
    EXPECT_EQ(Recorded(" state"), c.replaced ? "done"
                                             : "failed: " + text::Upper(name) +
                                                   " appeared in C:\\Downloads meanwhile, and "
                                                   "was kept");
    EXPECT_EQ(p.Read("C:\\Downloads\\" + text::Upper(name)) == content, c.replaced);
    int spellings = 0;
    for (const std::string& there : p.os().ListFolder("C:\\Downloads"))
      spellings += text::EqualsIgnoreCase(there, name) ? 1 : 0;
    EXPECT_EQ(spellings, 1);
    EXPECT_FALSE(PartialFileLeft());
  }

  // Two downloads at once to names that differ only in case: the second is refused.
  AskForAFileOf(1000, "C:\\Downloads\\Song.mp3");
  ASSERT_EQ(Recorded(" state"), "requested");
  AskForAFileOf(1000, "C:\\Downloads\\SONG.MP3");
  EXPECT_EQ(Recorded(" state"), "failed: transfer " + std::to_string(transfer - 1) +
                                    " is downloading Song.mp3 to the same place");
  // And once the first is in place, a third without replacing is refused at once.
  Pump(pc1);
  AskForAFileOf(1000, "C:\\Downloads\\song.MP3");
  EXPECT_EQ(Recorded(" state"), "failed: Song.mp3 is in C:\\Downloads already, and was kept");
}

}  // namespace
