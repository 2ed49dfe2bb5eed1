// The command lines of nimbo and kestrix as a user types them: real processes. A usage error ends
// with 2 before any file is touched; a prefix that is not an ORV computer, or a picture that
// cannot be saved, ends with 1 and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/version.h"
#include "support/host_files.h"
#include "support/process.h"

namespace {

using testing_support::ProcessResult;
using testing_support::RunProcess;

struct Program {
  std::string name;
  std::string binary;
};

// Each test runs every program in this table. The name must also match what the program prints,
// since the expected usage, version and error texts are built from it.
const Program kPrograms[] = {{"nimbo", NIMBO_BINARY}, {"kestrix", KESTRIX_BINARY}};

// Folders are listed too, so an empty new folder shows up as a difference. Only paths are
// compared: a changed content is not noticed. The set makes the order in which the host lists
// entries irrelevant.
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    files.insert(entry.path().string());
  }
  return files;
}

class ProgramArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing_support::MakeTempFolder();
    // The home exists before any listing is taken, so whatever a program makes in it counts as
    // new.
    std::filesystem::create_directories(root + "/home");
  }
  void TearDown() override { testing_support::RemovePrefixFolder(root); }

  // Without a display and without a prefix named anywhere: a program that went as far as opening
  // its computer would make ~/.orv under the test's home.
  ProcessResult Run(const Program& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}) {
    std::vector<std::string> argv = {program.binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = {"HOME=" + root + "/home", "ORV_PREFIX=", "DISPLAY=",
                                    "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    // These follow the defaults, so a name can occur twice: the picture test passes
    // QT_QPA_PLATFORM=offscreen after the empty one and needs the later value to hold.
    env.insert(env.end(), environment.begin(), environment.end());
    // The input ends a run that gets as far as reading commands, as the headless runs with a good
    // prefix do.
    return RunProcess(argv, "quit\n", env);
  }
  std::string root;
};

TEST_F(ProgramArgumentsTest, HelpAndVersionAnswerOnStandardOutput) {
  for (const Program& program : kPrograms) {
    ProcessResult help = Run(program, {"--help"});
    EXPECT_EQ(help.status, 0) << program.name;
    EXPECT_TRUE(help.out.starts_with("usage: " + program.name)) << help.out;
    for (const char* option :
         {"--prefix <DIR>", "--headless", "--version", "--screenshot <FILE>"}) {
      EXPECT_NE(help.out.find(option), std::string::npos) << program.name << ": " << option;
    }
    EXPECT_EQ(help.err, "");
    ProcessResult version = Run(program, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program.name + " " + base::kVersion + "\n");
  }
}

TEST_F(ProgramArgumentsTest, AUsageErrorSaysWhatWasWrongAndTouchesNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    // Part of the message, found anywhere in it. "--screenshot need" is cut short so that it fits
    // both "--screenshot needs" and nimbo's "--search and --screenshot need the window".
    std::string said;
    // Null means that both programs must say it: nimbo runs all eleven cases, kestrix the first
    // nine.
    const char* only_for = nullptr;  // a program's own option
  } cases[] = {
      {{"--prefix"}, "Missing value after '--prefix'"},
      {{"--headless", "--prefix"}, "Missing value after '--prefix'"},
      {{"--prefix="}, "--prefix needs the folder of an ORV computer"},
      {{"--prefix", "--headless"}, "--prefix needs a value, not the option '--headless'"},
      {{"--headless", "--colour"}, "unknown option '--colour'"},
      {{"--headless", "-q"}, "unknown option '-q'"},
      {{"--headless", "stray"}, "unexpected argument 'stray'"},
      {{"--headless", "--screenshot", "a.png"}, "--screenshot need"},
      {{}, "there is no display for the window; run it with --headless"},
      {{"--serve"}, "--serve needs --headless", "nimbo"},
      {{"--headless", "--search", "Audio"}, "--search and --screenshot need the window", "nimbo"},
  };
  // One listing serves all the cases, because no run may change it. A file left by one case
  // therefore makes the later ones fail as well; the first failure names the culprit.
  std::set<std::string> before = FilesUnder(root);
  for (const Program& program : kPrograms) {
    for (const Case& c : cases) {
      if (c.only_for && program.name != c.only_for) continue;
      ProcessResult r = Run(program, c.arguments);
      EXPECT_EQ(r.status, 2) << program.name << ": " << c.said;
      EXPECT_TRUE(r.err.starts_with(program.name + ": ")) << r.err;
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("usage: " + program.name), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(FilesUnder(root), before) << program.name << ": " << c.said;
    }
  }
}

// As orv does: a missing computer is made, and the program says so, so a mistyped folder does not
// pass unnoticed.
TEST_F(ProgramArgumentsTest, APrefixThatIsNoComputerIsMadeOneAndTheUserIsTold) {
  for (const Program& program : kPrograms) {
    // A folder for each program, or the second would find the computer that the first one made.
    std::string folder = root + "/" + program.name;
    // Two runs on the same folder: the first must make the computer and tell of it, the second
    // finds it there and must say nothing of it. The empty string stands for that silence.
    for (const char* told : {"made a new, empty ORV computer at ", ""}) {
      ProcessResult r = Run(program, {"--headless", "--prefix", folder});
      EXPECT_EQ(r.status, 0) << program.name << ": " << r.err;
      // Position 0 asks for more than presence: the notice has to open the error output. On the
      // second run npos means that it is absent.
      EXPECT_EQ(r.err.find(program.name + ": made a new"), *told ? 0 : std::string::npos) << r.err;
      if (*told) {
        // The comma after the folder shows that the path was printed whole and not with something
        // added to its end.
        EXPECT_NE(r.err.find(told + folder + ","), std::string::npos) << r.err;
      }
    }
  }
}

TEST_F(ProgramArgumentsTest, APictureThatCannotBeSavedSaysWhyAndEndsWith1) {
  // The computer is made beforehand, so that status 1 can only come from what follows the opening
  // of it.
  ASSERT_EQ(RunProcess({ORV_BINARY, "--prefix", root + "/PC1", "init", "--node", "PC1", "--cluster",
                        root + "/spool"})
                .status,
            0);
  std::string picture = root + "/no such folder/window.png";
  for (const Program& program : kPrograms) {
    // Without --headless, as a picture needs the window. The offscreen platform gives Qt one
    // without a display; with no platform named, the run would end as a usage error with 2.
    ProcessResult r = Run(program, {"--prefix", root + "/PC1", "--screenshot", picture},
                          {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.status, 1) << program.name << ": " << r.err;
    EXPECT_NE(r.err.find(program.name + ": cannot save the picture to " + picture + ": "),
              std::string::npos)
        << r.err;
    // The host's own reason must reach the user, here that the picture's folder is missing.
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
  }
}

}  // namespace
