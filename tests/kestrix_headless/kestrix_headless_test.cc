// kestrix --headless as scripts drive it: a real process on a real prefix.
#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/kestrix_computer.h"
#include "support/process.h"

namespace {

using testing_support::KestrixComputer;
using testing_support::ProcessResult;
using testing_support::RunProcess;

// Runs the real program once per test with a script as its standard input, then compares its
// output, errors and exit status with what it left under the prefix. Records and files are
// prepared before the start, because the process shares no memory with the test. Answers go to the
// output and complaints to the errors, so each can be checked as a whole.
class KestrixHeadlessTest : public ::testing::Test {
 protected:
  ProcessResult Kestrix(const std::string& script) {
    // The fixed time zone keeps the shown file dates the same on every host.
    return RunProcess({KESTRIX_BINARY, "--headless", "--prefix", pc.p.root()}, script, {"TZ=UTC"});
  }
  std::string Registry() { return pc.p.Read("C:\\STATUS"); }
  KestrixComputer pc;
};

TEST_F(KestrixHeadlessTest, EachCommandAnswersAndEndsWithAFullStop) {
  for (const char* name : {"a.mp3", "b.mp3", "Live\\c.mp3"}) {
    // Each file holds its name as listed here, which gives the sizes below: 5 for "a.mp3" and 10
    // for "Live\\c.mp3".
    pc.WriteFile(std::string("C:\\Share\\") + name, name);
  }
  pc.RecordDownload("1", "a.mp3", "done");
  pc.Record("1", {{" size", "100"}, {" bytes", "100"}});
  pc.RecordDownload("2", "b.mp3", "requested");
  pc.Record("2", {{" size", "4096"}, {" bytes", "1024"}});
  // Later commands use the rows as earlier ones left them: after "remove 1" the old row 2 is row
  // 1. The "list" after "quit" must bring no output.
  ProcessResult r = Kestrix(
      "category Audio\nadd C:\\Share\nlist\ndescribe 2 Live at the park\nremove 1\nlist\n"
      "rescan\ntransfers\ncancel 2\nnotices\nfolder 1\nretry 9\nmessages\nbogus\ndescribe x\n"
      "describe 5 Nobody\nremove one\nquit\nlist\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // A command that fails still ends with its full stop, so a script can count answers. The last
  // six belong to messages, the four faulty commands and quit.
  EXPECT_EQ(r.out,
            ".\n"
            "Added 3 files\n.\n"
            "1\ta.mp3\tC:\\Share\tAudio file\t5\t12-11-2005 19:16:05\n"
            "2\tb.mp3\tC:\\Share\tAudio file\t5\t12-11-2005 19:16:05\n"
            "3\tc.mp3\tC:\\Share\\Live\tAudio file\t10\t12-11-2005 19:16:05\n.\n"
            ".\n"
            "Removed 1 file\n.\n"
            "1\tb.mp3\tC:\\Share\tLive at the park\t5\t12-11-2005 19:16:05\n"
            "2\tc.mp3\tC:\\Share\\Live\tAudio file\t10\t12-11-2005 19:16:05\n.\n"
            "Rescanned: 0 files changed, 0 missing\n.\n"
            "2\torv://PC2/C:\\Music\\b.mp3\tC:\\Downloads\\b.mp3\trequested\t1.0 KB of 4.0 KB\t\n"
            "1\torv://PC2/C:\\Music\\a.mp3\tC:\\Downloads\\a.mp3\tdone\t100 B of 100 B\t\n.\n"
            "Transfer 2 is being cancelled\n.\n"
            ".\n"
            "C:\\Downloads\n.\n"
            "There is no transfer 9\n.\n"
            ".\n.\n.\n.\n.\n.\n");
  EXPECT_EQ(r.err,
            "kestrix: unknown command 'bogus'\n"
            "kestrix: describe takes the number of a row and the description\n"
            "kestrix: there is no row 5\n"
            "kestrix: remove takes the numbers of rows\n");
  EXPECT_EQ(pc.Recorded("2", " state"), "cancel requested");
  EXPECT_NE(Registry().find("KSX path=C:\\ORV\\KSX\\KSX.EXE\r\n"), std::string::npos);
  EXPECT_NE(Registry().find("KSX running=No"), std::string::npos);
}

// A transfer's URL, file and reason come from another computer: what a terminal would obey in
// them, and bytes that are not UTF-8, are shown escaped.
TEST_F(KestrixHeadlessTest, ControlsInATransferAreShownEscaped) {
  // The literal is split because a hex escape takes in as many hex digits as follow, and the "ca"
  // of "caf" would join \x07.
  pc.Record("1", "",
            "orv://PC2/C:\\Music\\\x1B]0;owned\x07"
            "caf\xE9.mp3");
  // \xC2\x9B is valid UTF-8 for a control character, so it must be escaped for what it does and
  // not as a broken byte.
  pc.Record("1", " to",
            "C:\\Downloads\\\xC2\x9B"
            "2Jcaf\xE9.mp3");
  pc.Record("1", " state", "failed: refused by PC2: \x1B[2J\x7F");
  ProcessResult r = Kestrix("transfers\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "1\torv://PC2/C:\\Music\\\\x1B]0;owned\\x07caf\\xE9.mp3\t"
      "C:\\Downloads\\\\xC2\\x9B2Jcaf\\xE9.mp3\tfailed: refused by PC2: \\x1B[2J\\x7F\t\t\n.\n");
}

TEST_F(KestrixHeadlessTest, ItRegistersWhenItStartsAndUnregistersWhenItsInputEnds) {
  // There is no "quit" here: the end of the input alone must lead to the unregistering.
  ProcessResult r = Kestrix("list\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ".\n");
  std::string log = pc.p.Read("C:\\ORV\\KSX\\STATUS.log");
  EXPECT_NE(log.find("| Registered application [KSX] at [C:\\ORV\\KSX\\KSX.EXE]"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("| Unregistered application [KSX]"), std::string::npos) << log;
  EXPECT_NE(Registry().find("KSX running=No"), std::string::npos) << Registry();
}

TEST_F(KestrixHeadlessTest, AFileSystemFailureIsReportedAndKestrixGoesOn) {
  pc.WriteFile("C:\\Share\\a.mp3", "a");
  pc.WriteFile("C:\\Blocked", "a file where the collection's folder should be");
  // Replaces the whole Pathbook, so the other paths are given again. The collection now lies below
  // a plain file, where no folder can be made.
  pc.p.Write("C:\\Pathbook",
             "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n"
             "Nimbo file data=C:\\Blocked\\Nimbo.dat\r\n");
  ProcessResult r = Kestrix("add C:\\Share\\a.mp3\nlist\n");
  EXPECT_EQ(r.status, 0);
  // The failed add prints no report, only its full stop, and the list shows that the file was not
  // kept in memory either.
  EXPECT_EQ(r.out, ".\n.\n");
  EXPECT_NE(r.err.find("kestrix: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("C:\\Blocked"), std::string::npos) << r.err;
}

}  // namespace
