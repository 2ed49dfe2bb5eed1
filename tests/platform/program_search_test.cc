// Which name a launcher gives a program: its bare name only where PATH would start that very file.
#include "platform/program_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

class ProgramSearchTest : public testing::Test {
 protected:
  ProgramSearchTest() {
    for (const char* folder : {"/installed", "/other", "/plain"})
      fs::create_directory(root_ + folder);
    Program("/installed/nimbo");
    Program("/other/nimbo");
    testing_support::WriteHostFile(root_ + "/plain/nimbo", "not a program");
    // As /bin stands for /usr/bin on a merged system.
    fs::create_directory_symlink(root_ + "/installed", root_ + "/alias");
  }
  ~ProgramSearchTest() override { testing_support::RemovePrefixFolder(root_); }

  void Program(const std::string& path) {
    testing_support::WriteHostFile(root_ + path, "#!/bin/sh\n");
    fs::permissions(root_ + path, fs::perms::owner_all);
  }

  std::string root_ = testing_support::MakeTempFolder();
};

TEST_F(ProgramSearchTest, NamesAProgramBareOnlyWherePathStartsThatFile) {
  std::string installed = root_ + "/installed/nimbo";
  struct Case {
    std::string path_variable;
    std::string expected;
  } cases[] = {
      {root_ + "/installed", "nimbo"},
      {"/nowhere:" + root_ + "/installed", "nimbo"},
      {root_ + "/alias", "nimbo"},
      // A file that is no program is passed over, as a shell does.
      {root_ + "/plain:" + root_ + "/installed", "nimbo"},
      // PATH would start another program of that name first.
      {root_ + "/other:" + root_ + "/installed", installed},
      {root_ + "/other", installed},
      {"", installed},
      // Entries that depend on the folder a program starts in are never trusted.
      {":installed", installed},
  };
  fs::path started_in = fs::current_path();
  fs::current_path(root_);
  for (const Case& c : cases) {
    EXPECT_EQ(platform::NameForLauncher(installed, c.path_variable), c.expected)
        << "PATH=" << c.path_variable;
  }
  fs::current_path(started_in);
}

TEST_F(ProgramSearchTest, FindsTheResolvedFileOfTheFirstProgram) {
  EXPECT_EQ(platform::FindOnPath("nimbo", root_ + "/plain:" + root_ + "/alias"),
            fs::canonical(root_ + "/installed/nimbo").string());
  EXPECT_EQ(platform::FindOnPath("kestrix", root_ + "/installed"), std::nullopt);
  // A folder is no program, though it can be entered.
  EXPECT_EQ(platform::FindOnPath("installed", root_), std::nullopt);
}

}  // namespace
