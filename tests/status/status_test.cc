// Locating the STATUS databank, its size check and the wait for the repair program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "node/computer.h"
#include "status/registry.h"
#include "status/status_databank.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// A STATUS databank of exactly `size` bytes that registers the repair program.
std::string StatusOfSize(int64_t size, const std::string& running) {
  std::string bytes =
      "Ruzidi path=C:\\ORV\\Ruzidi\\Ruzidi.EXE\r\nRuzidi running=" + running + "\r\n";
  bytes += "Filler=";
  bytes += std::string(static_cast<size_t>(size) - bytes.size() - 2, 'x');
  bytes += "\r\n";
  return bytes;
}

class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    status::ResetUseLog(p.status(), false);
    p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\n");
  }
  std::vector<std::string> Log() { return p.LogMessages("STATUS.log"); }
  TempPrefix p;
};

TEST_F(StatusTest, MissingKeyGivesTheDefaultPathAndStoresIt) {
  status::LocateStatusDatabank(p.status());
  EXPECT_EQ(p.status().path, "C:\\TEMP\\STATUS");
  EXPECT_EQ(p.Read("C:\\Pathbook"), "Temporary path=C:\\TEMP\r\nSTATUS=C:\\TEMP\\STATUS\r\n");
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Located STATUS databank in [C:\\TEMP\\STATUS]",
                                      "Determined if [Ruzidi] is installed as [False]", ""}));
}

TEST_F(StatusTest, NormalStartMeasuresTheDatabankWhenTheRepairIsInstalled) {
  p.Write("C:\\TEMP\\STATUS", StatusOfSize(30720, "No"));
  status::LocateStatusDatabank(p.status());
  EXPECT_EQ(Log(), (std::vector<std::string>{"Located STATUS databank in [C:\\TEMP\\STATUS]",
                                             "Determined if [Ruzidi] is installed as [True]",
                                             "Databank size [30720]", ""}));
  EXPECT_TRUE(p.desktop().shown.empty());
}

TEST_F(StatusTest, TooBigAsksTheUserAndWaitsUntilSmallEnoughAndNotRunning) {
  // The repair program cannot be started here; the wait still ends once the databank is at most
  // 51199 bytes and the repair does not run.
  p.Write("C:\\TEMP\\STATUS", StatusOfSize(51199, "No"));
  status::LocateStatusDatabank(p.status());
  ASSERT_EQ(p.desktop().shown.size(), 1u);
  const platform::MessageBox& box = p.desktop().shown[0];
  EXPECT_EQ(box.title, "ORV STATUS subsystem");
  EXPECT_EQ(box.icon, platform::MessageIcon::kWarning);
  EXPECT_EQ(box.buttons, platform::MessageButtons::kOk);
  EXPECT_EQ(box.text,
            "The STATUS databank size has been determined to be too big (over 30k), which would "
            "otherwise cause this application to stop responding. \r\n\r\nThis application will "
            "now wait until the error is repaired and then resume loading.\r\n\r\nPress OK to "
            "begin.");
  std::vector<std::string> log = Log();
  EXPECT_EQ(log[3], "Problem. Starting Ruzidi program.");
  EXPECT_EQ(log.end()[-4], "Waiting...");
  EXPECT_EQ(log.end()[-2], "Ruzidi program finnished.");
}

TEST_F(StatusTest, RepairThatNeverShrinksTheDatabankIsWaitedForOnlySoLong) {
  p.Write("C:\\TEMP\\STATUS", StatusOfSize(51200, "No"));
  double start = p.clock().Now().SecondsSinceMidnight();
  status::LocateStatusDatabank(p.status());
  double waited = p.clock().Now().SecondsSinceMidnight() - start;
  EXPECT_GE(waited, status::kRepairWaitLimit.count());
  EXPECT_LT(waited, status::kRepairWaitLimit.count() + 2);
  std::vector<std::string> log = Log();
  EXPECT_EQ(log.end()[-2],
            "Ruzidi program did not finnish within 300 seconds; going on with the databank as it "
            "is.");
}

// A real repair program: a process that registers itself running, shrinks the databank a little
// later and then says it has finished, while this process waits on the real clock.
TEST(StatusRepairTest, WaitsForARealRepairProgram) {
  std::string root = testing_support::MakeTempFolder();
  {
    platform::SystemClock clock;
    platform::ScriptedDesktop desktop;
    platform::Os os(platform::Prefix::Open(root), "C:\\ORV\\Test", clock,
                    platform::Environment::Fixed({}));
    node::Computer pc(os);
    pc.os.SetDesktop(desktop);
    pc.os.CreateFolders("C:\\ORV\\Test");
    pc.os.CreateFolders("C:\\TEMP");
    std::string drive_c = root + "/drive_c";
    testing_support::WriteHostFile(drive_c + "/Pathbook",
                                   "Temporary path=C:\\TEMP\r\nSTATUS=C:\\TEMP\\STATUS\r\n");
    testing_support::WriteHostFile(drive_c + "/TEMP/STATUS", StatusOfSize(60000, "No"));
    std::string script = drive_c + "/ORV/Ruzidi/Ruzidi.EXE";
    testing_support::WriteHostFile(
        script,
        "#!/bin/sh\n"
        "'" ORV_BINARY "' --prefix '" +
            root +
            "' db set 'C:\\TEMP\\STATUS' 'Ruzidi running' Yes\n"
            "sleep 3\n"
            "printf 'Ruzidi path=C:\\\\ORV\\\\Ruzidi\\\\Ruzidi.EXE\\r\\nRuzidi running=No\\r\\n' > "
            "'" +
            drive_c +
            "/TEMP/STATUS.new'\n"
            "mv '" +
            drive_c + "/TEMP/STATUS.new' '" + drive_c + "/TEMP/STATUS'\n");
    chmod(script.c_str(), 0755);
    status::ResetUseLog(pc.status, false);
    status::LocateStatusDatabank(pc.status);
    EXPECT_LE(pc.os.Stat("C:\\TEMP\\STATUS")->size, status::kSmallEnough);
    std::string log = testing_support::ReadHostFile(drive_c + "/ORV/Test/STATUS.log");
    EXPECT_NE(
        log.find(
            "| Running application [Ruzidi] (path is [C:\\ORV\\Ruzidi\\Ruzidi.EXE]) in state [6]"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("|  App now running!"), std::string::npos) << log;
    EXPECT_NE(log.find("| Ruzidi program finnished."), std::string::npos) << log;
  }
  testing_support::RemovePrefixFolder(root);
}

}  // namespace
