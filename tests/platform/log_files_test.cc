// Logs that stay open between records, while other programs remove, move and cut them.
#include "platform/log_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "databank/io_log.h"
#include "databank/log_record.h"
#include "interface_files/use_log.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

constexpr const char* kLog = "C:\\ORV\\Test\\x.log";

// Whether this process holds a descriptor of the host file open.
bool HeldOpen(const std::string& host) {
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
    p.os().logs().Append(kLog, "next\r\n");
    EXPECT_EQ(p.Read(kLog), c.log_after) << c.what;
    EXPECT_EQ(testing_support::ReadHostFile(host + ".x"), c.moved_file_after) << c.what;
  }
}

TEST(LogFilesTest, AFullLogMovesToItsPreviousNameAndANewOneBegins) {
  TempPrefix p;
  p.os().logs().SetCap(20);
  const std::string previous = std::string(kLog) + ".x";
  p.Write(previous, "an older run\r\n");
  p.Write(kLog, "left by the last run, past the cap\r\n");
  struct Step {
    const char* record;
    const char* log_after;
    const char* previous_after;
  } steps[] = {
      // A log found full when it is opened moves first.
      {"0123456789\r\n", "0123456789\r\n", "left by the last run, past the cap\r\n"},
      {"abcdef\r\n", "0123456789\r\nabcdef\r\n", "left by the last run, past the cap\r\n"},
      {"ghi\r\n", "ghi\r\n", "0123456789\r\nabcdef\r\n"},
      // A record bigger than the cap goes whole into a log of its own.
      {"a record longer than the cap\r\n", "a record longer than the cap\r\n", "ghi\r\n"},
      {"j\r\n", "j\r\n", "a record longer than the cap\r\n"},
  };
  for (const Step& step : steps) {
    p.os().logs().Append(kLog, step.record);
    EXPECT_EQ(p.Read(kLog), step.log_after) << step.record;
    EXPECT_EQ(p.Read(previous), step.previous_after) << step.record;
  }
}

TEST(LogFilesTest, AFullLogThatCannotBeMovedKeepsEveryRecord) {
  TempPrefix p;
  p.os().logs().SetCap(10);
  p.os().fail = [](std::string_view op, std::string_view) { return op == "rename"; };
  for (const char* record : {"first\r\n", "second\r\n", "third\r\n"}) {
    p.os().logs().Append(kLog, record);
  }
  EXPECT_EQ(p.Read(kLog), "first\r\nsecond\r\nthird\r\n");
  p.os().fail = nullptr;
  p.os().logs().Append(kLog, "fourth\r\n");
  EXPECT_EQ(p.Read(std::string(kLog) + ".x"), "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(p.Read(kLog), "fourth\r\n");
}

TEST(LogFilesTest, EveryLogWriterKeepsToTheCap) {
  struct Writer {
    const char* log;
    std::function<void(TempPrefix& p, const std::string& message)> write;
  } writers[] = {
      {"C:\\ORV\\Test\\STATUS.log",
       [](TempPrefix& p, const std::string& message) {
         interface_files::WriteLog(p.files(), "STATUS.log", message);
       }},
      {"C:\\ORV\\Test\\Database_IO.log",
       [](TempPrefix& p, const std::string& message) { databank::LogDatabaseIO(p.db(), message); }},
  };
  auto record = [](int n) {
    return databank::FormatLogRecord(testing_support::DefaultMoment(),
                                     "record " + std::to_string(n)) +
           "\r\n";
  };
  for (const Writer& writer : writers) {
    TempPrefix p;
    // Two records fit under the cap, a third does not.
    p.os().logs().SetCap(static_cast<int64_t>(3 * record(1).size() - 1));
    for (int n = 1; n <= 5; ++n) writer.write(p, "record " + std::to_string(n));
    EXPECT_EQ(p.Read(std::string(writer.log) + ".x"), record(3) + record(4)) << writer.log;
    EXPECT_EQ(p.Read(writer.log), record(5)) << writer.log;
  }
}

}  // namespace
