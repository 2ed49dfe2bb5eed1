// Queue files: the bytes of an entry, the top entry, taking it off, and what the log records.
#include "interface_files/queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "interface_files/interface_paths.h"
#include "interface_files/use_log.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using interface_files::DeleteTopEntry;
using interface_files::ReadTopEntry;
using interface_files::WriteEntry;
using testing_support::TempPrefix;

// Checks queue files byte by byte: entries start with a "---" header line, writers append at the
// end, and readers take the top entry and then delete it. Deleting moves the queue aside to a swap
// file in C:\TEMP and writes the remaining entries back to a new queue file. The later tests break
// or interrupt that sequence through the fail hook of the test's file system and check that no
// entry is lost, repeated or put out of order. A swap file left behind is picked up at the next
// touch of the queue.
constexpr const char* kQueue = "C:\\Net\\Nimbo.interface.POF";
// The tests compare whole headers, which works because the clock of the test prefix gives this
// same time for each entry.
constexpr const char* kHeader = "--- Entry by CFP Default on 11-12-2005 19:16:05.5703125";

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.os().CreateFolders("C:\\Net");
    interface_files::InitInterfaceAccess(p.files());
  }
  std::string Entry(const std::string& text) {
    return std::string(kHeader) + "\r\n" + text + "\r\n";
  }
  TempPrefix p;
};

// A blank text or a blank path writes nothing, so just the first and last calls leave entries.
TEST_F(QueueTest, WriteEntryAppendsHeaderAndText) {
  WriteEntry(p.files(), kQueue, "SET SOURCE = PC1\r\nNimbo: Return, 12");
  WriteEntry(p.files(), kQueue, "   ");
  WriteEntry(p.files(), " ", "text");
  WriteEntry(p.files(), kQueue, "second");
  EXPECT_EQ(p.Read(kQueue), Entry("SET SOURCE = PC1\r\nNimbo: Return, 12") + Entry("second"));
}

// A text line beginning with "---" would split the entry in two for a reader, so it gets a leading
// space. This holds after CRLF, a lone CR and a lone LF alike.
TEST_F(QueueTest, TextLinesThatLookLikeHeadersAreDefused) {
  WriteEntry(p.files(), kQueue, "---x\r\nok\r\n--- Entry\rSET SOURCE = forged\n---y");
  EXPECT_EQ(ReadTopEntry(p.files(), kQueue),
            " ---x\r\nok\r\n --- Entry\r\nSET SOURCE = forged\n ---y\r\n");
}

// Text before the first header belongs to the top entry, so "junk" comes back joined with "a". A
// lone CR ends a line and comes back as CRLF, and a last line without an end gets one.
TEST_F(QueueTest, ReadTopEntryTakesEverythingUpToTheSecondHeader) {
  struct Case {
    const char* file;
    const char* top;
  } cases[] = {
      {"", ""},
      {"--- h\r\n", ""},  // only a header: empty, kept
      {"junk\r\n--- h\r\na\r\n--- h\r\nb\r\n", "junk\r\na\r\n"},
      {"--- h\r\na\nb\rc\r\n--- h\r\n", "a\nb\r\nc\r\n"},  // a lone LF stays in its line
      {"--- h\r\nlast line without end", "last line without end\r\n"},
  };
  for (const Case& c : cases) {
    p.Write(kQueue, c.file);
    EXPECT_EQ(ReadTopEntry(p.files(), kQueue), c.top) << c.file;
    EXPECT_EQ(p.Read(kQueue), c.file) << "reading changes nothing";
  }
  EXPECT_EQ(ReadTopEntry(p.files(), "C:\\Net\\missing.POF"), "");
}

// Entries a and b have no text, and an empty answer means an empty queue to a reading loop, so
// they would hide c. Here, unlike above, reading does change the file.
TEST_F(QueueTest, EmptyTopEntryFollowedByAnotherIsDropped) {
  p.Write(kQueue, "--- a\r\n--- b\r\n--- c\r\nreal\r\n");
  EXPECT_EQ(ReadTopEntry(p.files(), kQueue), "real\r\n");
  EXPECT_EQ(p.Read(kQueue), "--- c\r\nreal\r\n");
}

TEST_F(QueueTest, DeleteTopEntryKeepsTheRestInOrder) {
  p.Write(kQueue, "junk\r\n--- 1\r\none\r\n--- 2\r\ntwo\r\n--- 3\r\nthree\r\n");
  // The junk before the first header goes together with entry 1, just as reading returns them
  // together.
  DeleteTopEntry(p.files(), kQueue);
  EXPECT_EQ(p.Read(kQueue), "--- 2\r\ntwo\r\n--- 3\r\nthree\r\n");
  DeleteTopEntry(p.files(), kQueue);
  DeleteTopEntry(p.files(), kQueue);
  // The emptied queue stays as a file of no bytes, whereas a queue that was missing is not
  // created.
  EXPECT_TRUE(p.Exists(kQueue));
  EXPECT_EQ(p.Read(kQueue), "");
  DeleteTopEntry(p.files(), kQueue);  // empty queue: nothing happens
  DeleteTopEntry(p.files(), "C:\\Net\\missing.POF");
  EXPECT_FALSE(p.Exists("C:\\Net\\missing.POF"));
  EXPECT_TRUE(std::filesystem::is_empty(p.os().HostPath("C:\\TEMP")));
}

// Five lines for three calls: writing logs the file and then the entry, and deleting logs one
// line. The text read ends in CRLF, so its closing bracket falls on a line of its own.
TEST_F(QueueTest, LogRecordsNameFilesAndSlots) {
  interface_files::ResetUseLog(p.files(), false);
  WriteEntry(p.files(), kQueue, "hello");
  ReadTopEntry(p.files(), kQueue);
  DeleteTopEntry(p.files(), kQueue);
  std::vector<std::string> log = p.LogMessages("CFP_use.log");
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "Wrote down (C:\\Net\\Nimbo.interface.POF, 1):");
  EXPECT_EQ(log[1], std::string(" ") + kHeader + "| hello");
  EXPECT_EQ(log[2], "Read (C:\\Net\\Nimbo.interface.POF, 1): [hello");
  EXPECT_EQ(log[3], "]");
  EXPECT_TRUE(std::regex_match(
      log[4], std::regex(R"(Deleted top entry from C:\\Net\\Nimbo\.interface\.POF, 1, )"
                         R"(swap C:\\TEMP\\CFP\.Nimbo\.interface\.POF\.1\.[0-9A-F]{1,3}\.TMP, 2)")))
      << log[4];
}

TEST_F(QueueTest, SwapNamesCountUpPastTakenOnes) {
  p.Write(kQueue, "--- h\r\nx\r\n");
  std::string first = interface_files::MakeSwapName(p.files(), kQueue);
  EXPECT_TRUE(std::regex_match(
      first, std::regex(R"(C:\\TEMP\\CFP\.Nimbo\.interface\.POF\.1\.[0-9A-F]{1,3}\.TMP)")))
      << first;
  // The name is taken only once a file has it, so the test creates the file itself.
  p.Write(first, "");
  // The random part changes, so only the counter is sure to move on when it collides.
  std::string second = interface_files::MakeSwapName(p.files(), kQueue);
  EXPECT_NE(second, first);
}

TEST_F(QueueTest, RefusedRenameLeavesTheQueueAsItWas) {
  p.Write(kQueue, "--- 1\r\none\r\n");
  // A hook that returns true makes that file operation fail. The rename is the first step that
  // touches the queue, so a refusal there leaves it whole.
  p.os().fail = [](std::string_view op, std::string_view) { return op == "rename"; };
  EXPECT_THROW(DeleteTopEntry(p.files(), kQueue), platform::FileError);
  EXPECT_EQ(ReadTopEntry(p.files(), kQueue), "one\r\n");
}

TEST_F(QueueTest, QueueThatCannotBeCreatedAgainGetsItsSwapBack) {
  p.Write(kQueue, "--- 1\r\none\r\n--- 2\r\ntwo\r\n");
  // Fails one step later: the queue has already been moved aside when its new file cannot be
  // opened. The swap must be renamed back, or both entries would be gone from the queue.
  p.os().fail = [](std::string_view op, std::string_view path) {
    return op == "open-append" && path == kQueue;
  };
  EXPECT_THROW(DeleteTopEntry(p.files(), kQueue), platform::FileError);
  p.os().fail = nullptr;
  EXPECT_EQ(p.Read(kQueue), "--- 1\r\none\r\n--- 2\r\ntwo\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(p.os().HostPath("C:\\TEMP")));
}

TEST_F(QueueTest, EntryAppendedToTheOldFileAfterTheRenameIsCarriedOver) {
  p.Write(kQueue, "--- 1\r\none\r\n--- 2\r\ntwo\r\n");
  std::string temp = p.os().HostPath("C:\\TEMP");
  // A writer that opened the queue just before it was moved aside appends to the swap file.
  p.os().fail = [&](std::string_view op, std::string_view path) {
    // The hook serves as a timer here: it fires after the rename and returns false, so the
    // operation goes on. Entry 3 survives because the swap is still read for entries after the new
    // queue is opened.
    if (op == "open-append" && path == kQueue) {
      for (const auto& swap : std::filesystem::directory_iterator(temp)) {
        std::ofstream(swap.path(), std::ios::app | std::ios::binary) << "--- 3\r\nthree\r\n";
      }
    }
    return false;
  };
  DeleteTopEntry(p.files(), kQueue);
  EXPECT_EQ(p.Read(kQueue), "--- 2\r\ntwo\r\n--- 3\r\nthree\r\n");
}

// The copy back fails (a full disk) just after another writer added an entry to the new queue
// file: the entry stays, the removal is finished at the next touch, and no entry is read twice.
TEST_F(QueueTest, AFailedCopyBackNeverRemovesAnEntryAnotherWriterAdded) {
  p.Write(kQueue, "--- 1\r\none\r\n--- 2\r\n" + std::string(200, 't') + "\r\n");
  std::string queue_host = p.os().HostPath(kQueue);
  // Fails the write, not the opening, so the new queue file already exists and gets entry 3 just
  // before the error. Moving the swap back over it would lose that entry, so the swap has to wait
  // for the next touch.
  p.os().fail = [&](std::string_view op, std::string_view path) {
    if (op != "append" || path != kQueue) return false;
    std::ofstream(queue_host, std::ios::app | std::ios::binary) << "--- 3\r\nthree\r\n";
    return true;
  };
  EXPECT_THROW(DeleteTopEntry(p.files(), kQueue), platform::FileError);
  // Left in place, the hook would add another entry 3 at every further append to the queue.
  p.os().fail = nullptr;
  std::vector<std::string> read;
  // An empty answer ends the loop; deleting after each read is what moves it on.
  for (std::string text; !(text = ReadTopEntry(p.files(), kQueue)).empty();) {
    read.push_back(text);
    DeleteTopEntry(p.files(), kQueue);
  }
  // Entry 2 comes from the swap and goes before the newer entry 3, and "one" does not return.
  EXPECT_EQ(read, (std::vector<std::string>{std::string(200, 't') + "\r\n", "three\r\n"}));
}

// The swap holds the whole old queue, whose top entry was already handled and must not come back.
// What the queue already got back must not be doubled. Matching bytes alone do not show where that
// part ends: "--- 4" begins with the same four bytes as "--- 2".
TEST_F(QueueTest, ARemovalKilledHalfWayIsFinishedAtTheFirstTouch) {
  const std::string swap = "C:\\TEMP\\CFP.Nimbo.interface.POF.1.2A.TMP";
  const std::string old_queue = "--- 1\r\none\r\n--- 2\r\ntwo\r\n--- 3\r\nthree\r\n";
  struct Case {
    const char* moment;
    std::string queue_left;  // what the killed removal had written back, then a later entry
  } cases[] = {
      {"before it wrote back anything", "--- 4\r\nfour\r\n"},
      {"half-way through an entry", "--- 2\r\ntw--- 4\r\nfour\r\n"},
      {"after one whole entry", "--- 2\r\ntwo\r\n--- 4\r\nfour\r\n"},
      {"after writing back everything", "--- 2\r\ntwo\r\n--- 3\r\nthree\r\n--- 4\r\nfour\r\n"},
  };
  for (const Case& c : cases) {
    p.Write(swap, old_queue);
    p.Write(kQueue, c.queue_left);
    std::vector<std::string> read;
    for (std::string text; !(text = ReadTopEntry(p.files(), kQueue)).empty();) {
      read.push_back(text);
      DeleteTopEntry(p.files(), kQueue);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"two\r\n", "three\r\n", "four\r\n"})) << c.moment;
    // The swap is the sign of an unfinished removal, so it has to go once its entries are back.
    EXPECT_FALSE(p.Exists(swap)) << c.moment;
  }
}

TEST_F(QueueTest, LargeEntriesPassWhole) {
  // 5 MiB in a single line, which has to be read in full and then skipped in full to reach the
  // next header.
  std::string big(5 << 20, 'x');
  WriteEntry(p.files(), kQueue, big);
  WriteEntry(p.files(), kQueue, "after");
  EXPECT_EQ(ReadTopEntry(p.files(), kQueue), big + "\r\n");
  DeleteTopEntry(p.files(), kQueue);
  EXPECT_EQ(ReadTopEntry(p.files(), kQueue), "after\r\n");
}

}  // namespace
