// A disk that fills up in the middle of a write: the real file system cuts the write short (the
// file size limit stands in for the full disk), and what was there before must be all that is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "databank/entries.h"
#include "interface_files/queue.h"
#include "platform/file_error.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Files of this process may grow to `bytes` and no further while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit before_{};
  sighandler_t old_handler_;
};

TEST(FullDiskTest, AnAppendCutShortLeavesTheDatabankAsItWas) {
  TempPrefix p;
  const std::string before = "A=1\r\nB=2\r\n";
  p.Write("C:\\Data\\x.dat", before);
  {
    FileSizeLimit limit(4096);
    EXPECT_THROW(databank::Set(p.db(), "C:\\Data\\x.dat", "Big", std::string(5000, 'v')),
                 platform::FileError);
  }
  EXPECT_EQ(p.Read("C:\\Data\\x.dat"), before);
  EXPECT_EQ(databank::Query(p.db(), "C:\\Data\\x.dat", "Big"), "");
  databank::Set(p.db(), "C:\\Data\\x.dat", "C", "3");
  EXPECT_EQ(p.Read("C:\\Data\\x.dat"), before + "C=3\r\n");
}

TEST(FullDiskTest, AQueueEntryCutShortIsNotThereAndTheNextOneStandsAlone) {
  TempPrefix p;
  const char* queue = "C:\\Net\\inbox.POF";
  p.Write("C:\\Net\\.keep", "");
  for (int i = 1; i <= 3; ++i)
    interface_files::WriteEntry(p.files(), queue, "entry " + std::to_string(i));
  std::string before = p.Read(queue);
  {
    FileSizeLimit limit(before.size() + 100);
    EXPECT_THROW(interface_files::WriteEntry(p.files(), queue, std::string(5000, 'x')),
                 platform::FileError);
  }
  EXPECT_EQ(p.Read(queue), before);
  interface_files::WriteEntry(p.files(), queue, "entry 5");
  std::vector<std::string> read;
  for (std::string text; !(text = interface_files::ReadTopEntry(p.files(), queue)).empty();) {
    read.push_back(text);
    interface_files::DeleteTopEntry(p.files(), queue);
  }
  EXPECT_EQ(read,
            (std::vector<std::string>{"entry 1\r\n", "entry 2\r\n", "entry 3\r\n", "entry 5\r\n"}));
}

}  // namespace
