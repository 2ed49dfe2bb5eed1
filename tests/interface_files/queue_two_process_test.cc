// Two real processes on one queue: another program appends entries as fast as it can while this
// one reads and takes them; every entry must arrive exactly once, in order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "interface_files/queue.h"
#include "interface_files/source_header.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// A forked child runs the store worker, which appends 3000 entries to one queue file while the
// parent polls it, so the two meet only in the files under the prefix. The parent reads the top
// entry, deletes it and keeps its trimmed text, until it has 3000, the deadline passes, or the
// writer has ended and the queue stays empty.
TEST(QueueTwoProcessTest, EveryEntryArrivesOnceAndInOrder) {
  constexpr int kCount = 3000;
  constexpr const char* kQueue = "C:\\Net\\busy.POF";
  TempPrefix p;
  p.os().CreateFolders("C:\\Net");
  p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\n");

  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    execl(STORE_WORKER_BINARY, STORE_WORKER_BINARY, p.root().c_str(), "write", kQueue, "entry",
          std::to_string(kCount).c_str(), nullptr);
    // Reached only when execl fails; _exit keeps the child from running on into the parent's test.
    _exit(127);
  }
  std::vector<std::string> received;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool writer_done = false;
  while (static_cast<int>(received.size()) < kCount &&
         std::chrono::steady_clock::now() < deadline) {
    std::string text = interface_files::ReadTopEntry(p.files(), kQueue);
    if (text.empty()) {
      // An entry can land between the empty read and the waitpid, so only empty reads in a later
      // round end the loop.
      if (!writer_done)
        writer_done = waitpid(writer, nullptr, WNOHANG) == writer;
      else if (interface_files::ReadTopEntry(p.files(), kQueue).empty())
        break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    interface_files::DeleteTopEntry(p.files(), kQueue);
    received.push_back(interface_files::TrimEntryText(text));
  }
  if (!writer_done) waitpid(writer, nullptr, 0);

  ASSERT_EQ(received.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(received[i], "entry " + std::to_string(i));
  EXPECT_EQ(p.Read(kQueue), "");
}

}  // namespace
