// Logs that stay open between records, while other programs remove, move and cut them.
#include "platform/log_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// The path is a virtual one; HostPath turns it into the file on the host where a test needs to
// look from outside.
constexpr const char* kLog = "C:\\ORV\\Test\\x.log";

// Whether this process holds a descriptor of the host file open.
bool HeldOpen(const std::string& host) {
  // On Linux this folder has one symbolic link for each open descriptor. A link that can't be read
  // gives an empty path, which matches nothing, but the host file itself must exist or canonical
  // throws.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == std::filesystem::canonical(host)) {
      return true;
    }
  }
  return false;
}

TEST(LogFilesTest, StaysOpenWithoutTakingAChannel) {
  TempPrefix p;
  p.Write("C:\\a", "");
  p.os().logs().Append(kLog, "one\r\n");
  p.os().logs().Append(kLog, "two\r\nthree\r\n");
  EXPECT_EQ(p.Read(kLog), "one\r\ntwo\r\nthree\r\n");
  EXPECT_TRUE(HeldOpen(p.os().HostPath(kLog)));
  // Channel 1 goes to the first file opened, although the log is still held open at this point.
  EXPECT_EQ(p.os().OpenRead("C:\\a").channel(), 1);
}

TEST(LogFilesTest, FollowsThePathWhateverAnotherProgramDidToTheFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string& host)> other_program;
    const char* log_after;
    const char* moved_file_after;  // at the log's path + ".x"
  } cases[] = {
      {"removed", [](const std::string& host) { std::filesystem::remove(host); }, "next\r\n", ""},
      {"moved away", [](const std::string& host) { std::filesystem::rename(host, host + ".x"); },
       "next\r\n", "before\r\n"},
      {"replaced",
       [](const std::string& host) {
         // Writing beside the log and renaming over it gives the path a different file, while a
         // descriptor opened earlier still refers to the old one.
         testing_support::WriteHostFile(host + ".new", "fresh\r\n");
         std::filesystem::rename(host + ".new", host);
       },
       "fresh\r\nnext\r\n", ""},
      {"cut short", [](const std::string& host) { std::filesystem::resize_file(host, 0); },
       "next\r\n", ""},
  };
  for (const Case& c : cases) {
    TempPrefix p;
    std::string host = p.os().HostPath(kLog);
    p.os().logs().Append(kLog, "before\r\n");
    c.other_program(host);
    // The first record left the log open, so this one meets the change. After the cut, writing on
    // at the old offset of 8 bytes would leave a gap of zeros before "next".
    p.os().logs().Append(kLog, "next\r\n");
    EXPECT_EQ(p.Read(kLog), c.log_after) << c.what;
    // An empty expectation stands for no moved file at all; only the "moved away" case leaves one.
    EXPECT_EQ(testing_support::ReadHostFile(host + ".x"), c.moved_file_after) << c.what;
  }
}

}  // namespace
