// The application registry: keys, records, the pulse and starting programs.
#include "status/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "status/status_databank.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n");
    status::LocateStatusDatabank(p.status());
    status::ResetUseLog(p.status(), false);
  }
  std::vector<std::string> Log() { return p.LogMessages("STATUS.log"); }
  std::string Status() { return p.Read("C:\\STATUS"); }
  TempPrefix p;
};

TEST_F(RegistryTest, RegisterWritesTheFourKeysAndUnregisterOnlyRunning) {
  status::RegisterApplication(p.status(), "Nimbo");
  EXPECT_EQ(Status(),
            "Nimbo running=Yes\r\nNimbo last login date=11-12-2005\r\nNimbo last login "
            "time=19:16:05\r\nNimbo path=C:\\ORV\\Test\\Test.EXE\r\n");
  status::UnregisterApplication(p.status(), "Nimbo");
  EXPECT_FALSE(status::IsRunning(p.status(), "Nimbo"));
  EXPECT_TRUE(status::IsInstalled(p.status(), "Nimbo"));
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Registered application [Nimbo] at [C:\\ORV\\Test\\Test.EXE]",
                                      "Unregistered application [Nimbo]",
                                      "Determined if [Nimbo] is running as [False]",
                                      "Determined if [Nimbo] is installed as [True]"}));
}

TEST_F(RegistryTest, RegistrationThatCannotBeWrittenGivesUp) {
  p.os().fail = [](std::string_view op, std::string_view path) {
    return op == "open-append" && path == "C:\\STATUS";
  };
  status::RegisterApplication(p.status(), "Nimbo");
  std::vector<std::string> log = Log();
  EXPECT_EQ(log.size(), static_cast<size_t>(status::kRegisterAttempts) + 1);
  EXPECT_EQ(log.front().substr(0, 29), "Registration was unsuccesfull");
  EXPECT_EQ(log.back(), "Registration of [Nimbo] given up after 10 attempts.");
}

TEST_F(RegistryTest, RunningAndInstalledReadTheirValuesStrictly) {
  struct Case {
    const char* value;
    bool running;
  } cases[] = {{" yes ", true}, {"YES", true}, {"Yes please", false}, {"1", false}, {"", false}};
  for (const Case& c : cases) {
    p.Write("C:\\STATUS", std::string("App running=") + c.value + "\r\nApp path=  \r\n");
    EXPECT_EQ(status::IsRunning(p.status(), "App"), c.running) << c.value;
    EXPECT_FALSE(status::IsInstalled(p.status(), "App"));
  }
}

TEST_F(RegistryTest, PulseDefaultsToOneThousandAndRoundsHalvesToEven) {
  struct Case {
    const char* stored;  // nullptr: no Pulse line
    int pulse;
    const char* record;
    bool written;
  } cases[] = {
      {nullptr, 1000, "Retrieved ORV Pulse as [ 1000]", true},
      {"0", 1000, "Retrieved ORV Pulse as [ 1000]", true},
      {"soon", 1000, "Retrieved ORV Pulse as [ 1000]", true},
      {"250", 250, "Retrieved ORV Pulse as [ 250]", false},
      {" 250.5 ms", 250, "Retrieved ORV Pulse as [ 250.5]", false},
      {"251.5", 252, "Retrieved ORV Pulse as [ 251.5]", false},
      {"-40", -40, "Retrieved ORV Pulse as [-40]", false},
      {"99999999999", 2147483647, "Retrieved ORV Pulse as [ 99999999999]", false},
  };
  for (const Case& c : cases) {
    p.Write("C:\\STATUS", c.stored ? std::string("Pulse=") + c.stored + "\r\n" : "");
    p.ClearLog("STATUS.log");
    EXPECT_EQ(status::RetrievePulse(p.status()), c.pulse) << c.stored;
    EXPECT_EQ(Log().back(), c.record);
    EXPECT_EQ(Status().find("Pulse=1000") != std::string::npos, c.written) << c.stored;
  }
}

TEST_F(RegistryTest, PropertiesLocalIdAndRunInformation) {
  p.Write("C:\\STATUS", "Local ID=PC7\r\n");
  status::RegisterAdditionalInfo(p.status(), "Nimbo", "Author", "Somebody");
  EXPECT_EQ(status::RetrieveAdditionalInfo(p.status(), "Nimbo", "AUTHOR"), "Somebody");
  EXPECT_EQ(status::RetrieveLocalID(p.status()), "PC7");
  status::RegisterApplication(p.status(), "Nimbo");
  EXPECT_EQ(status::GetRunPath(p.status(), "Nimbo"), "C:\\ORV\\Test\\Test.EXE");
  EXPECT_EQ(status::GetRunDate(p.status(), "Nimbo"), "11-12-2005");
  EXPECT_EQ(status::GetRunTime(p.status(), "Nimbo"), "19:16:05");
  std::vector<std::string> log = Log();
  EXPECT_EQ(log[0], "Registered additional information (Author) for [Nimbo]: [Somebody]");
  EXPECT_EQ(log[1], "Retrieved additional information (AUTHOR) for [Nimbo]: [Somebody]");
  EXPECT_EQ(log[2], "Retrieved local ID as [PC7]");
  EXPECT_EQ(log.end()[-3],
            "Application [Nimbo]'s run path determined to be [C:\\ORV\\Test\\Test.EXE]");
  EXPECT_EQ(log.end()[-2], "Application [Nimbo]'s run date determined to be [11-12-2005]");
  EXPECT_EQ(log.back(), "Application [Nimbo]'s run time determined to be [19:16:05]");
}

TEST_F(RegistryTest, MakeSureRunningStartsNothingThatRunsOrIsNotInstalled) {
  p.Write("C:\\STATUS", "KSX path=C:\\KSX.EXE\r\nKSX running=Yes\r\n");
  status::MakeSureRunning(p.status(), "KSX", 4);
  status::MakeSureRunning(p.status(), "Nothing", 4);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Supposed to make sure [KSX] is running...",
                       "Determined if [KSX] is installed as [True]",
                       "Determined if [KSX] is running as [True]", " App now running!",
                       "Supposed to make sure [Nothing] is running...",
                       "Determined if [Nothing] is installed as [False]", " App not installed"}));
}

TEST_F(RegistryTest, ProgramThatCannotStartEndsTheWaitAtOnce) {
  p.Write("C:\\STATUS", "KSX path=C:\\Missing\\KSX.EXE\r\n");
  status::MakeSureRunning(p.status(), "KSX", 4);
  std::vector<std::string> log = Log();
  EXPECT_EQ(log.back(),
            "Could not run application [KSX] (path is [C:\\Missing\\KSX.EXE]): cannot start "
            "C:\\Missing\\KSX.EXE: No such file or directory");
}

TEST_F(RegistryTest, ProgramThatNeverRegistersIsWaitedForOnlySoLong) {
  std::string script = p.os().HostPath("C:\\Idle.EXE");
  testing_support::WriteHostFile(script, "#!/bin/sh\nexit 0\n");
  chmod(script.c_str(), 0755);
  p.Write("C:\\STATUS", "Idle path=C:\\Idle.EXE\r\n");
  status::MakeSureRunning(p.status(), "Idle", 4);
  EXPECT_EQ(Log().back(), " App did not start within 120 seconds");
  EXPECT_GT(p.desktop().pumped, 1000);  // window events ran all the while
}

TEST_F(RegistryTest, RunApplicationStartsARealProcessWithItsWindowState) {
  std::string marker = p.root() + "/drive_c/started";
  std::string script = p.os().HostPath("C:\\Tool.EXE");
  testing_support::WriteHostFile(script,
                                 "#!/bin/sh\necho \"$ORV_WINDOW_STATE\" > '" + marker + "'\n");
  chmod(script.c_str(), 0755);
  p.Write("C:\\STATUS", "Tool path=c:\\tool.exe\r\n");
  EXPECT_TRUE(status::RunApplication(p.status(), "Tool", 6));
  for (int i = 0; i < 500 && testing_support::ReadHostFile(marker).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(testing_support::ReadHostFile(marker), "6\n");
  EXPECT_EQ(Log().back(), "Running application [Tool] (path is [c:\\tool.exe]) in state [6]");
}

}  // namespace
