// Name resolution, the temporary directory search and the IO log's start.
#include "databank/paths.h"

#include <gtest/gtest.h>

#include "databank/entries.h"
#include "databank/io_log.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

TEST(ResolvePathTest, RelativeNamesLieInRunPathAndBackslashesUnderTempDir) {
  TempPrefix p;
  databank::Store& db = p.db();
  db.TempDir = "C:\\TEMP";
  db.RunPath = "D:\\Apps\\Nimbo";
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"Nimbo.cfg", "D:\\Apps\\Nimbo\\Nimbo.cfg"},
      {"C:\\Pathbook", "C:\\Pathbook"},
      {"E:\\data\\x.dat", "E:\\data\\x.dat"},
      {"\\STATUS", "D:\\Apps\\Nimbo\\\\STATUS"},
      {"odd:name", "odd:name"},
  };
  for (const Case& c : cases) EXPECT_EQ(databank::ResolvePath(db, c.name), c.path) << c.name;
  db.RunPath.clear();
  db.LastName.clear();
  EXPECT_EQ(databank::ResolvePath(db, "\\STATUS"), "C:\\TEMP\\STATUS");
}

TEST(ResolvePathTest, MemoAnswersTheSameNameUnlessCachesAreOff) {
  TempPrefix p;
  databank::Store& db = p.db();
  db.TempDir = "C:\\TEMP";
  db.RunPath = "D:\\Apps\\Nimbo";
  EXPECT_EQ(databank::ResolvePath(db, "Nimbo.cfg"), "D:\\Apps\\Nimbo\\Nimbo.cfg");
  db.RunPath = "D:\\Other";
  EXPECT_EQ(databank::ResolvePath(db, "Nimbo.cfg"), "D:\\Apps\\Nimbo\\Nimbo.cfg");
  EXPECT_EQ(databank::ResolvePath(db, "NIMBO.cfg"), "D:\\Other\\NIMBO.cfg");
  db.CachesOff = true;
  EXPECT_EQ(databank::ResolvePath(db, "NIMBO.cfg"), "D:\\Other\\NIMBO.cfg");
  EXPECT_EQ(db.LastName, "NIMBO.cfg");
  db.RunPath = "D:\\Third";
  EXPECT_EQ(databank::ResolvePath(db, "NIMBO.cfg"), "D:\\Third\\NIMBO.cfg");
  EXPECT_EQ(db.LastPath, "D:\\Other\\NIMBO.cfg");
}

TEST(InitDatabankAccessTest, FindsTempDirAndStoresItWhenPathbookLacksIt) {
  struct Case {
    std::map<std::string, std::string> environment;
    const char* pathbook;  // nullptr: no C:\Pathbook
    const char* temp_dir;
    const char* pathbook_after;
  } cases[] = {
      {{{"TEMP", "C:\\WINDOWS\\TEMP"}},
       nullptr,
       "C:\\WINDOWS\\TEMP",
       "Temporary path=C:\\WINDOWS\\TEMP\r\n"},
      {{{"ORV", "C:\\ORVTMP"}, {"TEMP", "C:\\WINDOWS\\TEMP"}},
       "A=1\r\n",
       "C:\\ORVTMP",
       "A=1\r\nTemporary path=C:\\ORVTMP\r\n"},
      {{{"TMP", "C:\\T"}}, nullptr, "C:\\T", "Temporary path=C:\\T\r\n"},
      {{}, nullptr, "C:\\ORV\\Test", "Temporary path=C:\\ORV\\Test\r\n"},
      {{{"TEMP", "C:\\WINDOWS\\TEMP"}},
       "temporary PATH = C:\\TEMP\r\n",
       "C:\\TEMP",
       "temporary PATH = C:\\TEMP\r\n"},
  };
  for (const Case& c : cases) {
    TempPrefix p(c.environment);
    if (c.pathbook) p.Write("C:\\Pathbook", c.pathbook);
    databank::InitDatabankAccess(p.db());
    EXPECT_EQ(p.db().TempDir, c.temp_dir);
    EXPECT_EQ(p.db().RunPath, "C:\\ORV\\Test");
    EXPECT_EQ(p.Read("C:\\Pathbook"), c.pathbook_after);
    EXPECT_FALSE(p.db().InitInProgress);
  }
}

TEST(InitDatabankAccessTest, RunsOnFirstResolveAndLogsItsResult) {
  TempPrefix p;
  databank::StartDatabaseIOLog(p.db(), true);
  databank::Query(p.db(), "Nimbo.dat", "k");
  std::vector<std::string> log = p.LogMessages();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0],
            "Database C:\\Pathbook serial  Query [Temporary path] ==>> DATABANK NOT FOUND!!");
  EXPECT_EQ(log[1], "Database C:\\Pathbook serial 0 Set [Temporary path], [C:\\TEMP]");
  EXPECT_EQ(log[5],
            "Innitialized databank access with tempdir [C:\\TEMP], runpath [C:\\ORV\\Test]");
  EXPECT_EQ(log[6], "   ");
  EXPECT_EQ(log[7], "Database Nimbo.dat serial  Query [k] ==>> DATABANK NOT FOUND!!");
}

TEST(DatabaseIOLogTest, KeepPreviousLeavesExactlyOneEarlierRun) {
  TempPrefix p;
  p.Write("C:\\ORV\\Test\\Database_IO.log", "current\r\n");
  p.Write("C:\\ORV\\Test\\Database_IO.log.x", "older\r\n");
  databank::StartDatabaseIOLog(p.db(), true);
  EXPECT_EQ(p.Read("C:\\ORV\\Test\\Database_IO.log.x"), "current\r\n");
  EXPECT_FALSE(p.Exists("C:\\ORV\\Test\\Database_IO.log"));
  databank::Query(p.db(), "x", "k");
  EXPECT_TRUE(p.Exists("C:\\ORV\\Test\\Database_IO.log"));

  databank::StartDatabaseIOLog(p.db(), false);
  EXPECT_FALSE(p.Exists("C:\\ORV\\Test\\Database_IO.log"));
  EXPECT_EQ(p.Read("C:\\ORV\\Test\\Database_IO.log.x"), "current\r\n");
}

TEST(DatabaseIOLogTest, NothingIsLoggedBeforeTheLogStarts) {
  TempPrefix p;
  databank::Set(p.db(), "C:\\x.dat", "k", "v");
  EXPECT_FALSE(p.Exists("C:\\ORV\\Test\\Database_IO.log"));
}

}  // namespace
