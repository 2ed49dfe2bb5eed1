// Use logs, their resets and the File module's path rule.
#include "interface_files/use_log.h"

#include <gtest/gtest.h>

#include "interface_files/interface_paths.h"
#include "support/temp_prefix.h"

namespace {

using interface_files::WriteLog;
using testing_support::TempPrefix;

// Runs the log writer, the log reset and the path rules against a temporary prefix with a settable
// clock and a hook that makes chosen file operations fail. Records are read back as whole files,
// so the time stamp, the separator and the line end are checked along with the message. The path
// tests share the same state object, whose temporary directory the last test lets the
// initialization fill in.
TEST(WriteLogTest, PutsBareNamesInTheProgramFolderAndAddsLogOnlyWithoutAnyDot) {
  TempPrefix p;
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"STATUS.log", "C:\\ORV\\Test\\STATUS.log"},
      {"Plain", "C:\\ORV\\Test\\Plain.log"},
      {"C:\\Logs\\x", "C:\\Logs\\x.log"},
      {"C:\\Logs.d\\x", "C:\\Logs.d\\x"},
  };
  // Both folders must exist first, as a record for a folder that is not there is dropped.
  p.os().CreateFolders("C:\\Logs");
  p.os().CreateFolders("C:\\Logs.d");
  // The dot may stand anywhere in the path: "C:\\Logs.d\\x" gets no ".log" because of its folder's
  // name.
  for (const Case& c : cases) {
    WriteLog(p.files(), c.name, "hello");
    EXPECT_EQ(p.Read(c.file), "11-12-2005 19:16:05.5703125| hello\r\n") << c.name;
  }
}

TEST(WriteLogTest, EmptyAndMultiLineMessages) {
  TempPrefix p;
  // With a zero fraction the stamp ends at the seconds, without a trailing point.
  p.clock().Set(platform::Moment{2024, 12, 11, 19, 16, 5, 0});
  WriteLog(p.files(), "x.log", "");
  WriteLog(p.files(), "x.log", "first\r\nsecond");
  EXPECT_EQ(p.Read("C:\\ORV\\Test\\x.log"),
            "12-11-2024 19:16:05| \r\n12-11-2024 19:16:05| first\r\nsecond\r\n");
}

TEST(WriteLogTest, ARecordThatCannotBeWrittenIsDropped) {
  TempPrefix p;
  EXPECT_NO_THROW(WriteLog(p.files(), "C:\\No\\Such\\Folder\\x.log", "lost"));
  EXPECT_FALSE(p.Exists("C:\\No\\Such\\Folder\\x.log"));
  // Only appends fail, so the loss comes from the write itself and not from finding the path.
  p.os().fail = [](std::string_view op, std::string_view) { return op == "append"; };
  EXPECT_NO_THROW(WriteLog(p.files(), "y.log", "lost too"));
  // Dropped, not kept back: the next record that can be written is the log's only one.
  p.os().fail = nullptr;
  WriteLog(p.files(), "y.log", "kept");
  EXPECT_EQ(p.Read("C:\\ORV\\Test\\y.log"), "11-12-2005 19:16:05.5703125| kept\r\n");
}

TEST(ResetUseLogTest, KeepsExactlyOnePreviousRun) {
  TempPrefix p;
  p.Write("C:\\ORV\\Test\\CFP_use.log.x", "older\r\n");
  interface_files::ResetUseLog(p.files(), true);  // no current log: the old .x still goes
  EXPECT_FALSE(p.Exists("C:\\ORV\\Test\\CFP_use.log.x"));
  EXPECT_TRUE(p.files().CfpLogging);

  p.Write("C:\\ORV\\Test\\CFP_use.log", "current\r\n");
  interface_files::ResetUseLog(p.files(), true);
  EXPECT_EQ(p.Read("C:\\ORV\\Test\\CFP_use.log.x"), "current\r\n");
  EXPECT_FALSE(p.Exists("C:\\ORV\\Test\\CFP_use.log"));

  p.Write("C:\\ORV\\Test\\CFP_use.log", "current\r\n");
  // The .x file from the step before is still there, and its removal fails before the current log
  // has been moved over it.
  p.os().fail = [](std::string_view op, std::string_view) { return op == "remove"; };
  interface_files::ResetUseLog(p.files(), false);  // a failed reset keeps both files
  EXPECT_EQ(p.Read("C:\\ORV\\Test\\CFP_use.log"), "current\r\n");
}

TEST(InterfacePathsTest, ResolvesLikeTheDatabankStore) {
  TempPrefix p;
  // Differs from the program folder, so a name resolved against the wrong one would show.
  p.files().temp_dir = "C:\\TEMP";
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"Nimbo.interface.POF", "C:\\ORV\\Test\\Nimbo.interface.POF"},
      {"C:\\Net\\q.POF", "C:\\Net\\q.POF"},
      {"\\q.POF", "C:\\ORV\\Test\\\\q.POF"},
  };
  // Only a drive makes a name absolute: "\\q.POF" is still put behind the program folder, and its
  // own backslash is kept.
  for (const Case& c : cases) {
    EXPECT_EQ(interface_files::ResolveInterfacePath(p.files(), c.name), c.path) << c.name;
  }
}

TEST(InterfacePathsTest, InitFindsTheTemporaryDirectoryAndLogsIt) {
  // Starts with no Pathbook entries, so the program folder is taken and written back as the
  // temporary path.
  TempPrefix p(std::map<std::string, std::string>{});
  interface_files::ResetUseLog(p.files(), false);
  interface_files::InitInterfaceAccess(p.files());
  EXPECT_EQ(p.files().temp_dir, "C:\\ORV\\Test");
  EXPECT_EQ(p.Read("C:\\Pathbook"), "Temporary path=C:\\ORV\\Test\r\n");
  EXPECT_EQ(p.LogMessages("CFP_use.log"),
            (std::vector<std::string>{
                "Innitialized interface file access with tempdir [C:\\ORV\\Test]", "   "}));
  // A path that is already there wins over the default, and the file stays as it was.
  p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\n");
  interface_files::InitInterfaceAccess(p.files());
  EXPECT_EQ(p.files().temp_dir, "C:\\TEMP");
  EXPECT_EQ(p.Read("C:\\Pathbook"), "Temporary path=C:\\TEMP\r\n");
}

}  // namespace
