// nimbo --headless as scripts and other programs drive it: a real process on a real prefix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/text.h"
#include "platform/prefix.h"
#include "support/host_files.h"
#include "support/process.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadHostFile;
using testing_support::RunProcess;
using testing_support::WriteHostFile;

// Gives each test a fresh computer in a temporary folder. The folder lasts for the whole test, so
// several sessions started by one test find the files that the earlier ones left, as successive
// starts of the program would.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing_support::MakeTempFolder();
    platform::Prefix::Open(root);  // nimbo runs only on a folder that is an ORV computer
    // The queue, the inbox and the data variables all lie in C:\Net, which is deliberately not
    // created here. A test that wants to send has to make the folder first, which it does by
    // writing Net/.keep.
    WriteHostFile(
        DriveC("Pathbook"),
        "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nORVC PO Input=C:\\Net\\PO.POF\r\n"
        "Nimbo interface=C:\\Net\\Nimbo.POF\r\nORVC Cluster Nodes=C:\\Nodes\r\n"
        "ORVC Data variables=C:\\Net\\Data.dat\r\n");
    WriteHostFile(DriveC("STATUS"), "Local ID=PC1\r\n");
    // The only node is the computer itself, so a search goes to PC1 alone.
    WriteHostFile(DriveC("Nodes/PC1"), "INTERNAL FLAG = EXISTS!\r\n");
    WriteHostFile(DriveC("TEMP/.keep"), "");
  }
  void TearDown() override { testing_support::RemovePrefixFolder(root); }
  // A session on the script's commands, which ends with status 0 whatever the commands met.
  ProcessResult Nimbo(const std::string& script) {
    ProcessResult r = RunProcess({NIMBO_BINARY, "--headless", "--prefix", root}, script);
    EXPECT_EQ(r.status, 0) << script << r.err;
    return r;
  }
  // The host path of a file on the computer's drive C:.
  std::string DriveC(const std::string& path) const { return root + "/drive_c/" + path; }
  std::string root;
};

TEST_F(HeadlessTest, EachCommandEndsWithAFullStop) {
  WriteHostFile(DriveC("Music/a.mp3"), "12345");
  // One blank separates a command from its argument and the rest is kept: "type  two  blanks "
  // enters " two  blanks " with its leading and trailing blank. The rows after quit are never
  // read, so twelve full stops answer thirteen commands; the unknown command gets its full stop
  // too, with the complaint on stderr.
  ProcessResult r = Nimbo(
      "select Audio\ntext\ntype  two  blanks \ntext\nrows\nstatus\n"
      "drop C:\\Music\\a.mp3\nrows\nclick-row 0\ndetails\nbogus\nquit\nrows\n");
  // The size column also holds text that the test does not fix, so everything from "Size: 5" to
  // the end of that line is taken from the output itself. Only its beginning, the 5 bytes of
  // "12345", is really checked.
  EXPECT_EQ(r.out,
            ".\nAudio\n.\n.\n two  blanks \n.\n"
            "\t(nothing)\t\n\t(nothing)\t\n\t(nothing)\t\n.\nReady\t\n.\n.\n"
            "PC1:\ta.mp3, Audio file...\t" +
                r.out.substr(r.out.find("Size: 5"),
                             r.out.find('\n', r.out.find("Size: 5")) - r.out.find("Size: 5")) +
                "\n\t(nothing)\t\n\t(nothing)\t\n.\n.\norv://PC1/C:\\Music\\a.mp3\tAudio "
                "file\n.\n.\n.\n");
  EXPECT_NE(r.err.find("unknown command 'bogus'"), std::string::npos);
  // Closing saved the shown collection and marked the program as no longer running.
  std::string collection = ReadHostFile(DriveC("ORV/Nimbo/Nimbo.dat"));
  EXPECT_NE(collection.find("FileName1=orv://PC1/C:\\Music\\a.mp3\r\n"), std::string::npos);
  EXPECT_NE(ReadHostFile(DriveC("STATUS")).find("Nimbo running=No"), std::string::npos);
}

TEST_F(HeadlessTest, AFileSystemFailureIsReportedAndTheWindowGoesOn) {
  WriteHostFile(DriveC("Net/PO.POF/.keep"), "");  // a folder where the queue should be
  // The status after the failed find shows that the session survived the error: the failure goes
  // to stderr, and stdout keeps to its one full stop per command.
  ProcessResult r = Nimbo("find\nstatus\n");
  EXPECT_TRUE(r.out.starts_with(".\nReady\tWaiting for response...\n")) << r.out;
  // The message names the host path with symbolic links resolved, which can differ from the path
  // MakeTempFolder returned.
  std::string host = std::filesystem::canonical(root).string() + "/drive_c/Net/PO.POF";
  EXPECT_NE(
      r.err.find("nimbo: cannot open for appending C:\\Net\\PO.POF (" + host + "): Is a directory"),
      std::string::npos)
      << r.err;
}

TEST_F(HeadlessTest, WhatKeepsASearchFromLeavingIsSaidAtTheClick) {
  ProcessResult r = Nimbo("find\nstatus\n");  // C:\Net does not exist: nothing can be sent
  EXPECT_EQ(r.out,
            ".\nReady\t\nNo post-office queue: its folder C:\\Net does not exist; make this "
            "computer an ORV computer with orv init\n.\n");

  WriteHostFile(DriveC("Net/.keep"), "");
  // The reasons come one at a time: while the folder is missing only that is reported and the
  // state stays "Ready"; once the queue can be written the search starts, and the absent engine is
  // what remains to be said.
  r = Nimbo("find\nstatus\n");  // a queue, but no engine to carry what goes into it
  EXPECT_EQ(r.out,
            ".\nInnitializing search...\tWaiting for response...\nNo message engine runs on this "
            "computer: start it with orv engine\n.\n");
}

TEST_F(HeadlessTest, FindSendsTheSearchAndRunLetsTheTimerWork) {
  WriteHostFile(DriveC("Net/.keep"), "");
  // Replaces the STATUS file of SetUp, so Local ID is repeated. The line "Engine running=Yes" is
  // what turns the complaint about a missing engine into the list of nodes still being waited for.
  WriteHostFile(DriveC("STATUS"), "Local ID=PC1\r\nEngine running=Yes\r\n");
  ProcessResult r = Nimbo("find\nstatus\nrun 50\n");
  EXPECT_EQ(r.out,
            ".\nInnitializing search...\tWaiting for response...\nAsked 1 node: waiting for "
            "PC1\n.\n.\n");
  std::string sent = ReadHostFile(DriveC("Net/PO.POF"));
  EXPECT_NE(sent.find("SENDTO [PC1] Trawlix: Standard, Nimbo, Nimbo file data,Brisko"),
            std::string::npos);
}

TEST_F(HeadlessTest, DownloadSaysWhatBecameOfIt) {
  WriteHostFile(DriveC("Music/a.mp3"), "new");
  // The first download comes before any row is clicked and must answer with the hint instead of
  // copying. C:\Saved\Here does not exist yet, so the later one also shows that the target folder
  // is created.
  ProcessResult r = Nimbo(
      "download C:\\Saved\ndrop C:\\Music\\a.mp3\nclick-row 0\ndownload C:\\Saved\\Here\n"
      "click-line\n");
  EXPECT_EQ(r.out,
            "Nothing to download: click a result first\n.\n.\n.\n"
            "Downloaded a.mp3 to C:\\Saved\\Here\\a.mp3 [open its folder]\n.\n.\n");
  // Without a graphical desktop the folder is not opened but named on stderr, by its host path
  // through the prefix's dosdevices.
  EXPECT_NE(r.err.find("[open folder] " + root + "/dosdevices/c:/Saved/Here\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadHostFile(DriveC("Saved/Here/a.mp3")), "new");

  // The next start offers the same folder, where the file is now: it is kept unless replacing
  // it is agreed to.
  WriteHostFile(DriveC("Music/a.mp3"), "newer");
  // Download without an argument uses the folder remembered from the first session. Each answer
  // command sets the reply for the box that follows, so the same download is refused first and
  // carried out second.
  r = Nimbo("local\nclick-row 0\nanswer No\ndownload\nanswer Yes\ndownload\n");
  EXPECT_EQ(r.out,
            ".\n.\n.\nDownload of a.mp3 not started: C:\\Saved\\Here\\a.mp3 was kept\n.\n.\n"
            "Downloaded a.mp3 to C:\\Saved\\Here\\a.mp3 [open its folder]\n.\n");
  EXPECT_NE(r.err.find("[Nimbo] C:\\Saved\\Here\\a.mp3 exists already. Replace it"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadHostFile(DriveC("Saved/Here/a.mp3")), "newer");
}

// What a terminal would obey in a name or a description, and bytes that are not UTF-8, are shown
// escaped in every line that names them: the rows, the details, the bottom line, the boxes.
TEST_F(HeadlessTest, ControlsInANameOrDescriptionAreShownEscaped) {
  // E9 is a lone Latin-1 byte and so not valid UTF-8; 1B and 07 are the escape and bell
  // characters.
  const std::string name = "caf\xE9 \x1B[1mbold\x07.mp3";
  WriteHostFile(DriveC("Music/" + name), "tune");
  // C2 9B is valid UTF-8 for the control U+009B, so a check for valid UTF-8 alone would let it
  // through. The literal is split before "2J" because a C++ hex escape takes every hex digit that
  // follows and would swallow the 2.
  WriteHostFile(DriveC("ORV/Nimbo/Nimbo.dat"), "FileName1=orv://PC1/C:\\Music\\" + name +
                                                   "\r\nDescribtion1=Audio \x1B]0;owned\x07\xC2\x9B"
                                                   "2J\x7F\tend\r\n");
  ProcessResult r = Nimbo("local\nrows\nclick-row 0\ndetails\ndownload C:\\Saved\n");
  for (const std::string* printed : {&r.out, &r.err}) {
    EXPECT_TRUE(text::IsValidUtf8(*printed)) << *printed;
    EXPECT_EQ(printed->find_first_of("\x1B\x07\x7F\r"), std::string::npos) << *printed;
    EXPECT_EQ(printed->find("\xC2\x9B"), std::string::npos) << *printed;
  }
  EXPECT_NE(r.out.find("PC1:\tcaf\\xE9 \\x1B[1mbold\\x07.mp3, "), std::string::npos) << r.out;
  // The tab inside the description appears as \x09, since a real tab separates the fields of the
  // line and would make one field look like two.
  EXPECT_NE(r.out.find("orv://PC1/C:\\Music\\caf\\xE9 \\x1B[1mbold\\x07.mp3\t"
                       "Audio \\x1B]0;owned\\x07\\xC2\\x9B2J\\x7F\\x09end\n"),
            std::string::npos)
      << r.out;
}

TEST_F(HeadlessTest, ServeAnswersUntilTerminated) {
  // The question is in the inbox before the process starts, so the server has to pick up what is
  // already waiting and not only later changes.
  WriteHostFile(DriveC("Net/Nimbo.POF"),
                "--- Entry by CFP Default on 11-12-2005 19:16:05\r\nSET SOURCE = PC2\r\n?\r\n");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(NIMBO_BINARY, NIMBO_BINARY, "--headless", "--serve", "--prefix", root.c_str(), nullptr);
    // Reached only if execl fails. _exit leaves without running the exit handlers or flushing the
    // buffers that the child inherited from the test program.
    _exit(127);
  }
  std::string sent;
  // Polls for the answer for at most 200 times 25 milliseconds, about 5 seconds, and stops as soon
  // as it appears.
  for (int i = 0; i < 200 && sent.find("User: ORV") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    sent = ReadHostFile(DriveC("Net/PO.POF"));
  }
  EXPECT_NE(sent.find("SENDTO [PC2] User: ORV Multimedia communications engine v101d"),
            std::string::npos);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // WIFEXITED is false for a process that a signal killed, so this holds only if SIGTERM led to an
  // orderly exit with status 0. The STATUS entry below confirms that the closing work was done as
  // well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(ReadHostFile(DriveC("STATUS")).find("Nimbo running=No"), std::string::npos);
}

TEST_F(HeadlessTest, WithoutHeadlessOrWithAWrongArgumentItSaysSo) {
  // With the display variables emptied there is no window system to open on, so the program has to
  // end with status 2 and point to --headless.
  ProcessResult window = RunProcess({NIMBO_BINARY, "--prefix", root}, "",
                                    {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  EXPECT_EQ(window.status, 2);
  EXPECT_NE(window.err.find("--headless"), std::string::npos);
  EXPECT_EQ(RunProcess({NIMBO_BINARY, "--headless", "--colour"}).status, 2);
}

}  // namespace
