// The orv tool as a user and outside scripts call it: a real process on a real prefix.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <thread>

#include "base/version.h"
#include "platform/prefix.h"
#include "platform/process_lock.h"
#include "support/host_files.h"
#include "support/process.h"
#include "support/transfer_records.h"

namespace {

using testing_support::ProcessResult;
using testing_support::RunProcess;
using testing_support::TransferRecordText;

// Runs orv on an ORV computer made for the test.
class OrvCliTest : public ::testing::Test {
 protected:
  // Opening the prefix here makes the computer before orv first runs. Otherwise the first command
  // of a test would add "made a new, empty ORV computer" to standard error, and tests that compare
  // that stream exactly, such as the one on file system refusals, would fail.
  void SetUp() override {
    prefix = testing_support::MakeTempFolder();
    platform::Prefix::Open(prefix);
  }
  void TearDown() override { testing_support::RemovePrefixFolder(prefix); }

  // The arguments are taken by value, so the binary and --prefix can be put in front without
  // changing the caller's list: {"transfers"} runs as orv --prefix DIR transfers. The input goes
  // to the process, where db batch and queue write take their text from.
  ProcessResult Orv(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {ORV_BINARY, "--prefix", prefix});
    return RunProcess(args, input);
  }
  // Reads past the tool, straight from the host's disk: "ORV/Orv/list.dat" is what the computer
  // calls C:\ORV\Orv\list.dat. The bytes come unconverted, so expected values spell out the CRLF
  // of each line.
  std::string HostFile(const std::string& relative) {
    return testing_support::ReadHostFile(prefix + "/drive_c/" + relative);
  }
  std::string prefix;
};

TEST_F(OrvCliTest, SetThenGetPrintsTheValue) {
  EXPECT_EQ(Orv({"db", "set", "C:\\Colours.dat", "Colour", "red"}).status, 0);
  EXPECT_EQ(HostFile("Colours.dat"), "Colour=red\r\n");
  // The entry was written as Colour and is asked for as COLOUR, so this also checks that names are
  // matched without regard to case.
  ProcessResult get = Orv({"db", "get", "C:\\Colours.dat", "COLOUR"});
  EXPECT_EQ(get.status, 0);
  EXPECT_EQ(get.out, "red\n");
  EXPECT_EQ(Orv({"db", "get", "C:\\Colours.dat", "none"}).out, "\n");
  // The first use of a computer records its temporary directory in the central locator.
  EXPECT_EQ(HostFile("Pathbook"), "Temporary path=C:\\ORV\\Orv\r\n");
}

TEST_F(OrvCliTest, RelativeNamesLieInTheToolsFolderAndIoLogRecordsThere) {
  EXPECT_EQ(Orv({"--io-log", "db", "append-serial", "list.dat", "P", "a"}).status, 0);
  EXPECT_EQ(HostFile("ORV/Orv/list.dat"), "P1=a\r\n");
  std::string log = HostFile("ORV/Orv/Database_IO.log");
  EXPECT_NE(log.find("| Database list.dat Append serial [P] [a]\r\n"), std::string::npos);
  EXPECT_EQ(Orv({"--io-log", "db", "line-count", "list.dat"}).out, "1\n");
  EXPECT_NE(HostFile("ORV/Orv/Database_IO.log.x"), "");
}

TEST_F(OrvCliTest, EveryOperationPrintsItsResult) {
  ProcessResult r = Orv({"db", "batch"},
                        "append-serial\tl.dat\tP\ta\n"
                        "append-serial\tl.dat\tP\tb b\n"
                        "next-serial\tl.dat\tP\n"
                        "find-serial\tl.dat\tP\tb b\n"
                        "find-serial-number\tl.dat\tP\tb b\n"
                        "find-entry\tl.dat\tB\n"
                        "line\tl.dat\t2\n"
                        "line\tl.dat\t5\n"
                        "line-count\tl.dat\n"
                        "simple-add-serial\tl.dat\tQ\tq\t7\n"
                        "remove-serial-number\tl.dat\tP\t1\n"
                        "get\tl.dat\tP1\n"
                        "remove-all-serials\tl.dat\tQ\n"
                        "rm\tl.dat\tP1\n"
                        "free-name\tC:\\ORV\n"
                        "number-after-letters\tItem12\n"
                        "ensure\te.dat\n"
                        "delete\te.dat\n"
                        "uncache\tP1\n"
                        "clear-caches\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3\nP2\n2\nP2\nP2=b b\n\n2\nb b\nC:\\ORV\\1\n12\n");
  EXPECT_EQ(HostFile("ORV/Orv/l.dat"), "");
  EXPECT_EQ(HostFile("ORV/Orv/e.dat"), "");
}

// The virtual path says where the program looked, the host path where a person finds the file.
TEST_F(OrvCliTest, FileSystemRefusalNamesTheVirtualAndTheHostPathAndExitsOne) {
  // A plain file stands where the second path needs a folder. That gives "Not a directory", where
  // a missing folder gives "No such file or directory", so the two cases show that the system's
  // own reason reaches the user.
  testing_support::WriteHostFile(prefix + "/drive_c/Data", "a file where a folder should be");
  // The expected host path has its symbolic links resolved, as in the message; without canonical()
  // the test would fail wherever the temporary folder is reached through a link.
  std::string drive_c = std::filesystem::canonical(prefix).string() + "/drive_c";
  struct Case {
    const char* databank;
    std::string says;
  } cases[] = {
      {"C:\\No\\Such\\Folder\\x.dat", "cannot open for appending C:\\No\\Such\\Folder\\x.dat (" +
                                          drive_c +
                                          "/No/Such/Folder/x.dat): No such file or directory"},
      {"C:\\Data\\x.dat",
       "cannot open for appending C:\\Data\\x.dat (" + drive_c + "/Data/x.dat): Not a directory"},
  };
  for (const Case& c : cases) {
    ProcessResult r = Orv({"db", "set", c.databank, "k", "v"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "orv: " + c.says + "\n");
  }
}

TEST_F(OrvCliTest, BatchGoesOnAfterAFailingLineAndReportsIt) {
  ProcessResult r = Orv({"db", "batch"},
                        "set\tC:\\a.dat\tk\tv\n"
                        "get\tC:\\a.dat\n"
                        "set\tC:\\None\\b.dat\tk\tv\n"
                        "get\tC:\\a.dat\tk\n");
  // A refusal by the file system alone exits 1; with a usage error among the lines the batch exits
  // 2.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "v\n");
  EXPECT_NE(r.err.find("line 2: get takes 2 arguments"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 3: cannot open for appending C:\\None\\b.dat"), std::string::npos)
      << r.err;
}

TEST_F(OrvCliTest, ShareAddsListsDescribesRescansAndRemovesFiles) {
  ASSERT_EQ(Orv({"db", "set", "C:\\ORV\\Orv\\STATUS", "Local ID", "PC1"}).status, 0);
  testing_support::WriteHostFile(prefix + "/drive_c/Music/a.mp3", "a");
  testing_support::WriteHostFile(prefix + "/drive_c/Music/b.mp3", "bb");
  testing_support::WriteHostFile(prefix + "/drive_c/Docs/d.txt", "ddd");
  // One path is a folder in the computer's own notation, the other a file by its host path. The
  // folder gives a.mp3 and b.mp3 and the file d.txt, hence "added 3", and d.txt, given last, gets
  // number 3.
  ProcessResult add =
      Orv({"share", "add", "C:\\Music", prefix + "/drive_c/Docs/d.txt", "--description", "Mine"});
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, "added 3, already shared 0, skipped 0, refused 0\n");
  EXPECT_NE(HostFile("ORV/Nimbo/Nimbo.dat").find("FileName3=orv://PC1/C:\\Docs\\d.txt\r\n"),
            std::string::npos);

  // The folder is worked through although the other path does not exist: its two files are counted
  // as already shared, not added twice, and the missing path alone turns the exit status to 1.
  ProcessResult again = Orv({"share", "add", prefix + "/drive_c/Music", "C:\\No"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "added 0, already shared 2, skipped 0, refused 0\n");
  EXPECT_EQ(again.err, "orv: C:\\No: no such file or folder\n");

  EXPECT_EQ(Orv({"share", "describe", "2", "Second"}).status, 0);
  ProcessResult none = Orv({"share", "describe", "4", "x"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no shared file has the number 4: 3 are shared"), std::string::npos)
      << none.err;

  // Deleting the file does not unshare it. The rescan counts it as missing, and the list keeps its
  // line with number 1 and the size 1 it had when it was added.
  std::filesystem::remove(prefix + "/drive_c/Music/a.mp3");
  EXPECT_EQ(Orv({"share", "rescan"}).out, "updated 0, missing 1\n");
  ProcessResult list = Orv({"share", "list"});
  EXPECT_EQ(list.status, 0);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(list.out.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 3u) << list.out;
  EXPECT_TRUE(lines[0].starts_with("1\tmissing\t1\t")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("\torv://PC1/C:\\Music\\a.mp3\tMine")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("2\there\t2\t")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("\torv://PC1/C:\\Music\\b.mp3\tSecond")) << lines[1];

  // a.mp3 goes by its URL and d.txt by the folder that holds it, which makes two. d.txt is then no
  // longer shared, so naming it again fails with status 1.
  EXPECT_EQ(Orv({"share", "remove", "orv://PC1/C:\\Music\\a.mp3", "C:\\Docs"}).out, "removed 2\n");
  ProcessResult unshared = Orv({"share", "remove", "C:\\Docs\\d.txt"});
  EXPECT_EQ(unshared.status, 1);
  EXPECT_NE(unshared.err.find("none of the given paths or URLs is shared"), std::string::npos);
  // b.mp3 was number 2 and is now number 1: a removal renumbers what stays, so a script must list
  // again before it uses a number.
  EXPECT_TRUE(Orv({"share", "list"}).out.starts_with("1\there\t2\t"));
}

}  // namespace

namespace {

TEST_F(OrvCliTest, QueueWriteReadPopByteForByte) {
  // The text mixes CRLF, a lone LF and the byte 0xE9, which is not UTF-8 here. A conversion of
  // line ends or of encoding on the way in or out would change it.
  std::string text = "SET SOURCE = PC1\r\nNimbo: Return, 12\nodd\xe9";
  EXPECT_EQ(Orv({"queue", "write", "inbox.POF"}, text).status, 0);
  EXPECT_EQ(Orv({"queue", "write", "inbox.POF"}, "second").status, 0);
  // Reading shows the first message with a CRLF after it and leaves it in the queue; it takes a
  // pop to bring up the second.
  ProcessResult read = Orv({"queue", "read", "inbox.POF"});
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.out, text + "\r\n");
  EXPECT_EQ(Orv({"queue", "pop", "inbox.POF"}).status, 0);
  EXPECT_EQ(Orv({"queue", "read", "inbox.POF"}).out, "second\r\n");
  EXPECT_EQ(Orv({"queue", "pop", "inbox.POF"}).status, 0);
  EXPECT_EQ(Orv({"queue", "read", "inbox.POF"}).out, "");
  EXPECT_EQ(HostFile("ORV/Orv/inbox.POF"), "");
}

TEST_F(OrvCliTest, StatusRegistryAnswersTrueOrFalse) {
  EXPECT_EQ(Orv({"status", "is-running", "Nimbo"}).out, "False\n");
  EXPECT_EQ(Orv({"status", "register", "Nimbo"}).status, 0);
  EXPECT_EQ(Orv({"status", "is-installed", "Nimbo"}).out, "True\n");
  EXPECT_EQ(Orv({"status", "is-running", "Nimbo"}).out, "True\n");
  EXPECT_EQ(Orv({"status", "unregister", "Nimbo"}).status, 0);
  EXPECT_EQ(Orv({"status", "is-running", "Nimbo"}).out, "False\n");
  // With a value, info stores it and prints nothing; without one it prints what is stored. That is
  // why it takes 2 to 3 arguments, and why a single one is refused below with the usage status 2.
  EXPECT_EQ(Orv({"status", "info", "Nimbo", "Author", "Someone"}).out, "");
  EXPECT_EQ(Orv({"status", "info", "Nimbo", "Author"}).out, "Someone\n");
  EXPECT_EQ(Orv({"status", "pulse"}).out, "1000\n");
  EXPECT_EQ(Orv({"status", "local-id"}).out, "\n");
  EXPECT_EQ(Orv({"db", "set", "C:\\ORV\\Orv\\STATUS", "Local ID", "PC1"}).status, 0);
  EXPECT_EQ(Orv({"status", "local-id"}).out, "PC1\n");
  std::string status = HostFile("ORV/Orv/STATUS");
  EXPECT_NE(status.find("Nimbo path=C:\\ORV\\Orv\\Orv.EXE\r\n"), std::string::npos) << status;
  ProcessResult wrong = Orv({"status", "info", "Nimbo"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("info takes 2 to 3 arguments, not 1"), std::string::npos) << wrong.err;
}

}  // namespace

namespace {

TEST_F(OrvCliTest, SendReceiveUrlAndShell) {
  // The Pathbook does not name the post-office queue yet, so there is nowhere to put the text, and
  // the message gives the missing key.
  ProcessResult unset = Orv({"send", "", "PC2", "hello"});
  EXPECT_EQ(unset.status, 1);
  EXPECT_NE(unset.err.find("ORVC PO Input"), std::string::npos) << unset.err;

  // The queue that send writes to and the inbox that receive reads for Nimbo are set to the same
  // file. With no engine running, each sent text can so be read back as it was queued.
  Orv({"db", "set", "C:\\Pathbook", "ORVC PO Input", "C:\\PO.POF"});
  Orv({"db", "set", "C:\\Pathbook", "Nimbo interface", "C:\\PO.POF"});
  Orv({"db", "set", "C:\\Pathbook", "STATUS", "C:\\STATUS"});
  Orv({"db", "set", "C:\\STATUS", "Local ID", "PC1"});
  // The empty source is filled in from the Local ID: the envelope names PC2 as its destination,
  // and the second line that receive prints, the sender, is PC1.
  EXPECT_EQ(Orv({"send", "", "PC2", "Nimbo: Return, 12"}).status, 0);
  // The post office is read back as if it were an inbox: the envelope arrives whole.
  EXPECT_EQ(Orv({"receive", "Nimbo"}).out, "SENDTO [PC2] Nimbo: Return, 12\nPC1\n");
  EXPECT_EQ(Orv({"receive", "Nimbo"}).out, "\n\n");  // nothing came: no sender either

  EXPECT_EQ(Orv({"url", "orv://PC2/C:\\Music\\a.mp3"}).out, "orv\nPC2\nC:\\Music\\a.mp3\n");
  EXPECT_EQ(Orv({"url", "orv://a.mp3"}).out, "orv\nPC1\na.mp3\n");

  // The number 3 and the name in small letters stand for the same command, and both put the same
  // text into the queue.
  for (const char* command : {"3", "send id"}) {
    EXPECT_EQ(Orv({"shell", command}).status, 0);
    EXPECT_EQ(Orv({"receive", "Nimbo"}).out, "DO Shell: Send ID\nPC1\n");
  }
  // With a wait of 0 no answer can come in time, but the command was already queued. The receive
  // below finds it, which also empties the shared file.
  ProcessResult unanswered = Orv({"shell", "--wait", "0", "Status"});
  EXPECT_EQ(unanswered.status, 1);
  EXPECT_NE(unanswered.err.find("the engine may not be running"), std::string::npos)
      << unanswered.err;
  EXPECT_EQ(Orv({"receive", "Nimbo"}).out, "DO Shell: Status,\nPC1\n");
}

// The engine answers through its post office and the tool's own inbox.
TEST_F(OrvCliTest, ShellPrintsTheAnswerOfTheRunningEngine) {
  std::string spool = testing_support::MakeTempFolder();
  ASSERT_EQ(Orv({"init", "--node", "PC1", "--cluster", spool}).status, 0);
  {
    // The inner block limits the life of this object, so its destructor runs before the spool
    // folder is removed.
    testing_support::BackgroundProcess engine({ORV_BINARY, "--prefix", prefix, "engine"});
    // Long enough for an engine that starts on a loaded machine; an answer ends the wait.
    ProcessResult list = Orv({"shell", "--wait", "60000", "Send ID List"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "ID List\nPC1\n");
    ProcessResult status = Orv({"shell", "--wait", "60000", "7"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_TRUE(status.out.starts_with("Status\nNode = PC1\nTransport = spool ")) << status.out;
    EXPECT_NE(status.out.find("\nLiving nodes = 1\n"), std::string::npos) << status.out;
  }
  testing_support::RemovePrefixFolder(spool);
}

// A download waits for an engine to carry it, fails with the engine's reason, or is followed
// until the user stops following it; each says so and exits 1, and the engine goes on with it.
TEST_F(OrvCliTest, GetSaysWhyAFileIsNotInPlace) {
  std::string spool = testing_support::MakeTempFolder();
  std::string pc2 = spool + "/PC2";  // a node whose engine never runs
  ASSERT_EQ(Orv({"init", "--node", "PC1", "--cluster", spool}).status, 0);
  ASSERT_EQ(
      RunProcess({ORV_BINARY, "--prefix", pc2, "init", "--node", "PC2", "--cluster", spool}).status,
      0);
  // No engine runs on PC1 yet, so the download can only wait. get does not wait with it: it gives
  // the reason and exits 1.
  ProcessResult waits = Orv({"get", "orv://PC2/C:\\a.mp3", "C:\\Got\\"});
  EXPECT_EQ(waits.status, 1);
  EXPECT_EQ(waits.err,
            "orv: Download of a.mp3 waits: No message engine runs on this computer: start it "
            "with orv engine\n");
  {
    testing_support::BackgroundProcess engine({ORV_BINARY, "--prefix", prefix, "engine"});
    auto engine_runs = [&] {
      return Orv({"db", "get", "C:\\ORV\\STATUS", "Engine running"}).out == "Yes\n";
    };
    // Up to 3000 looks, 20 ms apart, allow the engine a minute or more to register. If it does
    // not, the loop ends without failing and the checks after it do.
    for (int i = 0; i < 3000 && !engine_runs(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // PC9 was never made a node of the cluster, so the engine can refuse at once; PC2 below is a
    // node, and its silence leaves the request open.
    ProcessResult unknown = Orv({"get", "orv://PC9/C:\\c.mp3", "C:\\Got\\"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "orv: Download of c.mp3 failed: unknown node PC9\n");

    testing_support::RecordedProcess get(
        {ORV_BINARY, "--prefix", prefix, "get", "orv://PC2/C:\\b.mp3", "C:\\Got\\"});
    const std::string asked = "Downloading b.mp3 to C:\\Got: asked for\n";
    // The signal must come only after the line is out. Sent earlier, it could end the process
    // before it had printed anything, and the comparison of the output would fail.
    for (int i = 0; i < 3000 && get.Output() != asked; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    get.Signal(SIGINT);
    EXPECT_EQ(get.Wait(), 1);
    EXPECT_EQ(get.Output(), asked);
  }
  // Still requested; once it has waited a while its state says for what.
  std::string listed = Orv({"transfers"}).out;
  EXPECT_NE(listed.find("\trequested"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\t0/?\torv://PC2/C:\\b.mp3\tto C:\\Got\\b.mp3\n"), std::string::npos)
      << listed;
  testing_support::RemovePrefixFolder(spool);
}

}  // namespace

namespace {

// As the engine records them.
std::string RecordedTransfers() {
  // The first string of a pair is what follows "Transfer" and the number in the entry's name: for
  // number 1, "" gives Transfer1, which holds the URL, and " state" gives Transfer1 state. The
  // four cover a failure, a finished copy to another node, a download that lacks a single byte,
  // and one of which nothing but the request is known.
  return TransferRecordText(1, {{"", "orv://PC2/C:\\a.mp3"},
                                {" to", "C:\\Downloads\\a.mp3"},
                                {" state", "failed: refused by PC2: no such file"}}) +
         TransferRecordText(2, {{"", "orv://PC2/C:\\In\\b.txt"},
                                {" action", "Copy"},
                                {" from", "C:\\b.txt"},
                                {" size", "3"},
                                {" bytes", "3"},
                                {" state", "done"}}) +
         TransferRecordText(3, {{"", "orv://PC3/C:\\big.bin"},
                                {" to", "C:\\Downloads\\big.bin"},
                                {" size", "2000"},
                                {" bytes", "1999"},
                                {" state", "requested"}}) +
         TransferRecordText(4, {{"", "orv://PC3/C:\\new.bin"},
                                {" to", "C:\\Downloads\\new.bin"},
                                {" state", "requested"}});
}

TEST_F(OrvCliTest, TransfersAreListedNewestFirstAndCancelledOrRetriedByNumber) {
  ASSERT_EQ(Orv({"db", "set", "C:\\Pathbook", "ZELK_COMM", "C:\\ZELK"}).status, 0);
  testing_support::WriteHostFile(prefix + "/drive_c/ZELK/.keep", "");
  testing_support::WriteHostFile(prefix + "/drive_c/ORV/Engine/Transfers.dat", RecordedTransfers());
  ProcessResult list = Orv({"transfers"});
  EXPECT_EQ(list.status, 0) << list.err;
  // The progress is cut, not rounded: 1999 of 2000 bytes is 99.95 percent and is shown as 99%, so
  // it does not claim to be complete. An unknown size is shown as "?" without a percentage. The
  // direction follows the record: number 2 has a " from" entry and no " to".
  EXPECT_EQ(list.out,
            "4\trequested\t0/?\torv://PC3/C:\\new.bin\tto C:\\Downloads\\new.bin\n"
            "3\trequested\t1999/2000 (99%)\torv://PC3/C:\\big.bin\tto C:\\Downloads\\big.bin\n"
            "2\tdone\t3/3 (100%)\torv://PC2/C:\\In\\b.txt\tfrom C:\\b.txt\n"
            "1\tfailed: refused by PC2: no such file\t0/?\torv://PC2/C:\\a.mp3\tto "
            "C:\\Downloads\\a.mp3\n");
  EXPECT_EQ(Orv({"transfers", "list"}).out, list.out);

  // No engine runs here, so the cancel goes no further than its mark: the state becomes "cancel
  // requested" for an engine to act on.
  EXPECT_EQ(Orv({"transfers", "cancel", "3"}).status, 0);
  EXPECT_EQ(Orv({"db", "get", "C:\\ORV\\Engine\\Transfers.dat", "Transfer3 state"}).out,
            "cancel requested\n");
  ProcessResult retry = Orv({"transfers", "retry", "1"});
  EXPECT_EQ(retry.status, 0) << retry.err;
  EXPECT_NE(HostFile("ZELK/1").find("fteAction Copy\r\nFromName PC2\r\nFromPath C:\\a.mp3\r\n"
                                    "ToPath C:\\Downloads\\a.mp3\r\n"),
            std::string::npos)
      << HostFile("ZELK/1");

  // These run after the cancel above and depend on it: transfer 3 cannot be cancelled twice,
  // because its state is now "cancel requested". Transfer 2 is done, 9 does not exist, and 4 is
  // still requested, which is no state to retry from.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"transfers", "cancel", "3"}, "transfer 3 is not running (cancel requested)"},
      {{"transfers", "cancel", "2"}, "transfer 2 is not running (done)"},
      {{"transfers", "cancel", "9"}, "this computer has no transfer 9"},
      {{"transfers", "retry", "4"}, "transfer 4 neither failed nor was cancelled (requested)"},
  };
  for (const Case& c : refused) {
    ProcessResult r = Orv(c.args);
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A watch shows the transfers again when they change, and a stop signal ends it as a success.
// A person at a terminal is told that a list is empty, and a watch is drawn again in place;
// a program reading a pipe gets the lists as they are (empty: nothing).
TEST_F(OrvCliTest, EmptyListsSaySoOnATerminalOnly) {
  // The terminal turns line ends into CRLF and carries both output streams of the command, so the
  // callers search the text and do not compare it whole.
  auto on_terminal = [&](const std::string& command) {
    // script(1) runs the command on a pseudo-terminal of its own.
    return RunProcess({"/usr/bin/script", "-qec",
                       std::string(ORV_BINARY) + " --prefix " + prefix + " " + command,
                       "/dev/null"})
        .out;
  };
  EXPECT_NE(on_terminal("share list").find("nothing shared yet"), std::string::npos);
  EXPECT_NE(on_terminal("transfers").find("no transfers yet"), std::string::npos);
  EXPECT_EQ(Orv({"share", "list"}).out, "");
  EXPECT_EQ(Orv({"transfers"}).out, "");
  // The shell has to start the watch in the background to get its pid for kill. A shell without
  // job control starts such a command with SIGINT ignored, so the watch ends only if it sets its
  // own handler; otherwise wait would go on.
  std::string watched = on_terminal("transfers --watch & sleep 1; kill -INT $!; wait");
  // The two escape sequences move the cursor to the top left and clear the screen, so the list is
  // drawn over the one before.
  EXPECT_NE(watched.find("\033[H\033[2Jno transfers yet"), std::string::npos) << watched;
}

TEST_F(OrvCliTest, TransfersWatchListsAgainAtEachChangeUntilStopped) {
  ASSERT_EQ(Orv({"transfers"}).out, "");
  for (int signal : {SIGINT, SIGTERM}) {
    // Written anew for each signal, because the round before left transfer 1 at "cancel
    // requested", and the first list has to show both as requested.
    testing_support::WriteHostFile(
        prefix + "/drive_c/ORV/Engine/Transfers.dat",
        TransferRecordText(1,
                           {{"", "orv://PC2/C:\\a"}, {" to", "C:\\a"}, {" state", "requested"}}) +
            TransferRecordText(
                2, {{"", "orv://PC2/C:\\b"}, {" to", "C:\\b"}, {" state", "requested"}}));
    testing_support::RecordedProcess watch(
        {ORV_BINARY, "--prefix", prefix, "transfers", "--watch"});
    // The TABs on both sides make the state match as a whole field: "requested" is not found
    // inside "cancel requested". It waits 1000 times 20 ms, some 20 seconds, before it gives up.
    auto shows = [&](const std::string& state) {
      for (int i = 0; i < 1000; ++i) {
        if (watch.Output().find("\t" + state + "\t") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return false;
    };
    // The first list has to be out before the cancel. Otherwise the watch could start with the
    // state already changed and print one list where the comparison below expects two.
    ASSERT_TRUE(shows("requested"));
    ASSERT_EQ(Orv({"transfers", "cancel", "1"}).status, 0);
    ASSERT_TRUE(shows("cancel requested"));
    watch.Signal(signal);
    EXPECT_EQ(watch.Wait(), 0);
    // Into a pipe: the whole list first, then only what changed.
    EXPECT_EQ(watch.Output(),
              "2\trequested\t0/?\torv://PC2/C:\\b\tto C:\\b\n"
              "1\trequested\t0/?\torv://PC2/C:\\a\tto C:\\a\n\n"
              "1\tcancel requested\t0/?\torv://PC2/C:\\a\tto C:\\a\n\n");
  }
}

// A search that cannot leave this computer says why and sends nothing; so does one that would
// share the inbox with an open window or with another search from a terminal.
TEST_F(OrvCliTest, ASearchThatCannotBeSentSaysWhyAndExitsOne) {
  std::string nimbo = prefix + "/drive_c/ORV/Nimbo";
  std::filesystem::create_directories(nimbo);
  // The Pathbook names no post-office queue yet, and that is reported although no engine runs
  // either.
  ProcessResult alone = Orv({"search", "song"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_TRUE(alone.err.starts_with("orv: No post-office queue: C:\\Pathbook names no "))
      << alone.err;

  std::filesystem::create_directories(prefix + "/drive_c/PO");
  ASSERT_EQ(Orv({"db", "set", "C:\\Pathbook", "ORVC PO Input", "C:\\PO\\PO.POF"}).status, 0);
  using Held = std::optional<platform::ProcessLock>;
  // hold is a function so that a lock is taken in its own round and not when the table is built;
  // then the first case would already meet the locks of the other two. No engine runs in any of
  // the three, so the last two also show that the window and the other search are reported before
  // the missing engine.
  struct Case {
    std::function<Held()> hold;  // what another program holds meanwhile
    const char* says;
  } cases[] = {
      {[] { return Held{}; }, "No message engine runs on this computer: start it with orv engine"},
      {[&] { return platform::ProcessLock::TryShare(nimbo + "/Window open.lock"); },
       "the Nimbo window is open on this computer: search there, or close it"},
      {[&] { return platform::ProcessLock::TryTake(nimbo + "/Inbox turn.lock", "pid 4242"); },
       "another search from a terminal runs on this computer (pid 4242)"},
  };
  for (const Case& c : cases) {
    Held held = c.hold();
    ProcessResult r = Orv({"search", "--budget", "100", "song"});
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_EQ(r.err, "orv: " + std::string(c.says) + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(HostFile("PO/PO.POF"), "") << c.says;
  }
}

// A file of this computer is copied as the window copies it: into a folder, under a name of its
// own, or by default into the folder of the last download; a file in the way is kept unless the
// user said beforehand to replace it.
TEST_F(OrvCliTest, GetCopiesAFileOfThisComputerAndReplacesOnlyWhenTold) {
  ASSERT_EQ(Orv({"db", "set", "C:\\Pathbook", "STATUS", "C:\\STATUS"}).status, 0);
  ASSERT_EQ(Orv({"db", "set", "C:\\STATUS", "Local ID", "PC1"}).status, 0);
  const std::string url = "orv://PC1/C:\\Music\\a.mp3";
  const std::string kept =
      "orv: Download of a.mp3 not started: C:\\Got\\a.mp3 was kept (--replace replaces it)";
  const std::string nothing = "orv: Nothing to download: orv://PC1/ names no file, only a folder";
  // The steps share one computer and build on each other, so their order matters. The second finds
  // the folder C:\Got and the a.mp3 that the first made; the third replaces that file. The fifth
  // gives no target and lands in C:\K, because the fourth put b.mp3 there. The last one fails and
  // so looks at what the sixth left.
  struct Step {
    std::vector<std::string> args;
    std::string source;  // what the shared file holds now
    int status;
    std::string says;  // where the file went, or with status 1 the message on standard error
    std::string file;  // under drive_c, and what it holds then
    std::string holds;
  } steps[] = {
      // A folder that does not exist yet is told by the backslash at its end.
      {{url, "C:\\Got\\"}, "tune 1", 0, "C:\\Got\\a.mp3", "Got/a.mp3", "tune 1"},
      {{url, "C:\\Got"}, "tune 2", 1, kept, "Got/a.mp3", "tune 1"},
      {{"--replace", url, "C:\\Got"}, "tune 3", 0, "C:\\Got\\a.mp3", "Got/a.mp3", "tune 3"},
      {{url, prefix + "/drive_c/K/b.mp3"}, "tune 4", 0, "C:\\K\\b.mp3", "K/b.mp3", "tune 4"},
      {{url}, "tune 5", 0, "C:\\K\\a.mp3", "K/a.mp3", "tune 5"},
      {{url, prefix + "/drive_c/New/"}, "tune 6", 0, "C:\\New\\a.mp3", "New/a.mp3", "tune 6"},
      {{"orv://PC1/"}, "tune 7", 1, nothing, "New/a.mp3", "tune 6"},
  };
  for (const Step& step : steps) {
    // The source has a new text in each step, so a copy left by an earlier step cannot pass for a
    // fresh one.
    testing_support::WriteHostFile(prefix + "/drive_c/Music/a.mp3", step.source);
    std::vector<std::string> args = step.args;
    args.insert(args.begin(), "get");
    ProcessResult r = Orv(args);
    EXPECT_EQ(r.status, step.status) << step.says << "\n" << r.err;
    EXPECT_EQ(step.status == 0 ? r.out : r.err,
              (step.status == 0 ? "Downloaded a.mp3 to " : "") + step.says + "\n");
    EXPECT_EQ(HostFile(step.file), step.holds) << step.says;
  }
}

}  // namespace

namespace {

// What a node put into its hits reaches a terminal escaped, and its JSON gives back the bytes of a
// URL that is not UTF-8: read by Python's json and given to orv get, it names the same file.
TEST_F(OrvCliTest, HostileTextsOfAHitAreEscapedAndItsJsonUrlNamesTheFile) {
  std::string python = testing_support::InstalledProgram("python3");
  ASSERT_FALSE(python.empty()) << "the test reads the JSON with python3";
  std::string spool = testing_support::MakeTempFolder();
  ASSERT_EQ(Orv({"init", "--node", "PC1", "--cluster", spool}).status, 0);
  const std::string song = "caf\xE9 song";  // Latin-1: no UTF-8
  testing_support::WriteHostFile(prefix + "/drive_c/Music/" + song + ".mp3", "la la la");
  // The literal is broken after \x9B because a hex escape takes in as many hex digits as follow:
  // 31 would become part of it.
  testing_support::WriteHostFile(prefix + "/drive_c/ORV/Nimbo/Nimbo.dat",
                                 "FileName1=orv://PC1/C:\\Music\\" + song +
                                     ".mp3\r\nDescribtion1=song \x1B]0;owned\x07\x1B[2J\xC2\x9B"
                                     "31m\x7F\tend\r\n");
  testing_support::BackgroundProcess engine({ORV_BINARY, "--prefix", prefix, "engine"});
  // The engine writes EXISTS! into the file of its node once it is up; the search waits for that,
  // since it has to be answered by this engine.
  auto live = [&] {
    return HostFile("ORV/Cluster/Nodes/PC1").find("EXISTS!") != std::string::npos;
  };
  for (int i = 0; i < 3000 && !live(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The file was written by this test, so its day of modification is the day of the run; it is
  // replaced by DAY to make the output comparable.
  auto any_day = [](const std::string& lines) {
    return std::regex_replace(lines, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"), "DAY");
  };

  ProcessResult plain = Orv({"search", "--budget", "20000", "song"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(any_day(plain.out),
            "PC1\torv://PC1/C:\\Music\\caf\\xE9 song.mp3\t"
            "song \\x1B]0;owned\\x07\\x1B[2J\\xC2\\x9B31m\\x7F\\x09end\t8\tDAY\n");

  ProcessResult json = Orv({"search", "--budget", "20000", "--json", "song"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(any_day(json.out),
            R"({"node":"PC1","url":"orv://PC1/C:\\Music\\caf\udce9 song.mp3",)"
            R"("description":"song \u001b]0;owned\u0007\u001b[2J\u009b31m\u007f\tend",)"
            R"("size":8,"modified":"DAY"})"
            "\n");
  // Python hands the string to orv get as an argument, each lone surrogate as its byte.
  const char* const get_the_hit =
      "import json, os, sys\n"
      "hit = json.loads(sys.stdin.readline())\n"
      "os.execv(sys.argv[1], sys.argv[1:4] + ['get', hit['url'], sys.argv[4]])\n";
  // With python -c, sys.argv[0] is "-c". So sys.argv[1] is orv, sys.argv[1:4] is orv with --prefix
  // and its folder, and sys.argv[4] is the target, which goes after the URL read from the hit.
  // execv replaces Python, so the status checked below is that of orv get.
  ProcessResult got = RunProcess(
      {python, "-c", get_the_hit, ORV_BINARY, "--prefix", prefix, prefix + "/drive_c/Got/got.mp3"},
      json.out);
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(HostFile("Got/got.mp3"), "la la la");
  testing_support::RemovePrefixFolder(spool);
}

// A transfer's URL, file and reason, and the names of the nodes, come from other computers.
TEST_F(OrvCliTest, TransfersAndNodeNamesAreShownEscaped) {
  // The literal is broken before "caf" and "2J" because c, a, f and 2 are hex digits and would be
  // joined to the escape in front of them.
  testing_support::WriteHostFile(prefix + "/drive_c/ORV/Engine/Transfers.dat",
                                 "Transfer1=orv://PC2/C:\\\x1B]0;owned\x07"
                                 "caf\xE9.mp3\r\n"
                                 "Transfer1 to=C:\\Downloads\\\xC2\x9B"
                                 "2J.mp3\r\nTransfer1 state=failed: PC2 says \x1B[2J\x7F\r\n");
  ProcessResult list = Orv({"transfers"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "1\tfailed: PC2 says \\x1B[2J\\x7F\t0/?\torv://PC2/C:\\\\x1B]0;owned\\x07caf\\xE9.mp3\t"
            "to C:\\Downloads\\\\xC2\\x9B2J.mp3\n");
  // The refusal quotes the recorded state, which came from PC2, so this message needs the same
  // escaping as the list.
  ProcessResult cancel = Orv({"transfers", "cancel", "1"});
  EXPECT_EQ(cancel.err, "orv: transfer 1 is not running (failed: PC2 says \\x1B[2J\\x7F)\n");

  // The names of the living nodes are the names of the files in this folder, so a file whose name
  // holds an escape sequence and a byte that is not UTF-8 is enough to make such a node.
  ASSERT_EQ(Orv({"db", "set", "C:\\Pathbook", "ORVC Cluster Nodes", "C:\\Nodes"}).status, 0);
  testing_support::WriteHostFile(prefix + "/drive_c/Nodes/\x1B[8mPC\xE9",
                                 "INTERNAL FLAG=EXISTS!\r\n");
  ProcessResult status = Orv({"status-node"});
  EXPECT_NE(status.out.find("\nliving nodes (when the engine last ran): \\x1B[8mPC\\xE9\n"),
            std::string::npos)
      << status.out;
}

}  // namespace

namespace {

// orv where no computer was made: whatever it is asked, it must leave `root` as it found it.
class OrvWithoutComputerTest : public ::testing::Test {
 protected:
  void SetUp() override { root = testing_support::MakeTempFolder(); }
  void TearDown() override { testing_support::RemovePrefixFolder(root); }

  // With no --prefix, the computer would be ~/.orv: HOME lies in `root` too.
  ProcessResult Orv(std::vector<std::string> args) {
    args.insert(args.begin(), ORV_BINARY);
    // The home folder is not created by the fixture, so if a command makes ~/.orv, both show up in
    // Contents().
    return RunProcess(args, "", {"HOME=" + root + "/home", "ORV_PREFIX="});
  }
  std::vector<std::string> Contents() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      names.push_back(entry.path().string());
    return names;
  }
  std::string root;
};

TEST_F(OrvWithoutComputerTest, HelpAndVersionGoToStandardOutput) {
  ProcessResult version = Orv({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("orv ") + base::kVersion + "\n");

  for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"help"}, {"-h"}}) {
    ProcessResult r = Orv(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_TRUE(r.out.starts_with("orv - run an ORV computer")) << r.out;
    // What a user does first comes before the administrator's operations.
    EXPECT_LT(r.out.find("usage: orv [--prefix DIR] init"), r.out.find("db OP ARGS")) << r.out;
    EXPECT_LT(r.out.find("orv share add"), r.out.find("cluster-config")) << r.out;
    EXPECT_NE(r.out.find("usage: orv [--prefix DIR] share add PATH"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  // Each command's own usage, however it is asked for; every command the help lists has one.
  struct Case {
    std::vector<std::string> args;
    const char* shows;
  } cases[] = {
      {{"db", "--help"}, "usage: orv [--prefix DIR] [--io-log] db OP ARGS..."},
      {{"help", "db"}, "usage: orv [--prefix DIR] [--io-log] db OP ARGS..."},
      {{"--help", "queue"}, "usage: orv [--prefix DIR] [--io-log] queue OP ARGS..."},
      {{"status", "--help"}, "usage: orv [--prefix DIR] [--io-log] status OP ARGS..."},
      {{"receive", "--help"}, "usage: orv [--prefix DIR] [--io-log] receive APP"},
      {{"help", "send"}, "usage: orv [--prefix DIR] [--io-log] send SOURCE DESTINATION TEXT"},
      {{"shell", "--help"}, "usage: orv [--prefix DIR] shell [--wait MS]"},
      {{"share", "--help"}, "usage: orv [--prefix DIR] share add PATH"},
      {{"search", "--help"}, "usage: orv [--prefix DIR] search [--category C] [--budget MS]"},
      {{"help", "get"}, "usage: orv [--prefix DIR] get [--replace] URL [TARGET]"},
      {{"transfers", "--help"}, "usage: orv [--prefix DIR] [--io-log] transfers OP"},
      {{"engine", "--help"}, "orv [--prefix DIR] engine"},
      {{"init", "--help"}, "usage: orv [--prefix DIR] init --node NAME"},
      {{"cluster-config", "--help"}, "usage: orv cluster-config DIR"},
      {{"cluster-setup", "--help"}, "usage: orv cluster-setup DIR"},
  };
  for (const Case& c : cases) {
    ProcessResult r = Orv(c.args);
    EXPECT_EQ(r.status, 0) << c.shows;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    EXPECT_FALSE(r.out.starts_with("orv - ")) << r.out;
  }
  EXPECT_EQ(Contents(), std::vector<std::string>{});
}

TEST_F(OrvWithoutComputerTest, UsageErrorsSayWhatWasWrongExitTwoAndTouchNothing) {
  // The text of a case is the beginning of the message it must give. Some limits of cluster-config
  // are products: 1000 messages of 1048576 bytes make 1048576000, above the 268435456 allowed, and
  // a stream limit of 1000000 lies below 100663296, which is 4 times the 25165824 bytes that the
  // default message count and size make together.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "no command given"},
      {{"--prefix"}, "--prefix needs a folder"},
      {{"--prefix", "--io-log", "db", "get", "x", "y"}, "--prefix needs a folder"},
      {{"--prefix=", "db", "get", "x", "y"}, "--prefix needs a folder"},
      {{"--bogus", "db"}, "unknown option --bogus"},
      {{"-x", "db", "get", "x", "y"}, "unknown option -x"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"help", "frobnicate"}, "unknown command 'frobnicate'"},
      {{"db", "get", "x"}, "get takes 2 arguments, not 1"},
      {{"db", "fetch", "x", "y"}, "unknown db operation 'fetch'"},
      {{"db", "line", "x", "two"}, "N must be a whole number, not 'two'"},
      {{"db", "simple-add-serial", "x", "P", "v", "7.5"}, "N must be a whole number, not '7.5'"},
      {{"db"}, "no db operation given"},
      {{"queue", "write"}, "write takes 1 argument, not 0"},
      {{"status", "info", "Nimbo"}, "info takes 2 to 3 arguments, not 1"},
      {{"send", "a", "b"}, "send takes 3 arguments, not 2"},
      {{"shell"}, "shell takes a COMMAND and at most one PARAMETER"},
      {{"shell", "Status", "Nimbo", "more"}, "shell takes a COMMAND and at most one PARAMETER"},
      {{"shell", "Reboot"}, "unknown shell command 'Reboot'"},
      {{"shell", "10"}, "unknown shell command '10'"},
      {{"shell", "--wait"}, "--wait needs milliseconds"},
      {{"shell", "--wait", "soon", "Status"}, "MS must be a whole number, not 'soon'"},
      {{"shell", "--wait", "-5", "Status"}, "MS must not be negative"},
      {{"transfers", "cancel"}, "cancel takes 1 argument, not 0"},
      {{"transfers", "retry", "1", "2"}, "retry takes 1 argument, not 2"},
      {{"transfers", "cancel", "-1"}, "ID must be the number of a transfer, not '-1'"},
      {{"transfers", "--bogus"}, "unknown option --bogus"},
      {{"transfers", "list", "--now"}, "unknown option --now"},
      {{"transfers", "pause", "1"}, "unknown transfers operation 'pause'"},
      {{"share"}, "no share operation given"},
      {{"share", "copy"}, "unknown share operation 'copy'"},
      {{"share", "add"}, "share add needs a PATH"},
      {{"share", "add", "--description", "x"}, "share add needs a PATH"},
      {{"share", "add", "a", "--description"}, "--description needs a TEXT"},
      {{"share", "add", "a", "--recursive"}, "unknown option --recursive"},
      {{"share", "remove"}, "share remove needs a PATH or URL"},
      {{"share", "list", "all"}, "share list takes no argument"},
      {{"share", "describe", "two", "x"}, "N must be a whole number, not 'two'"},
      {{"search"}, "search needs a TEXT"},
      {{"search", "--json"}, "search needs a TEXT"},
      {{"search", "blue", "song"}, "search takes one TEXT, not 2 (quote a text of several words)"},
      {{"search", "--category", "Jazz", "x"},
       "no category 'Jazz'; the categories are ORV network, Audio, MP3, Module, CD-ROM, Video, "
       "Picture, Movie, Text, Art, Documentation, Software, Hardware, Other"},
      {{"search", "x", "--category"}, "--category needs a value"},
      {{"search", "--budget", "soon", "x"}, "MS must be a whole number, not 'soon'"},
      {{"search", "--budget", "0", "x"}, "MS must lie between 1 and 3600000"},
      {{"search", "--fast", "x"}, "unknown option --fast"},
      {{"get"}, "get needs a URL"},
      {{"get", "--replace"}, "get needs a URL"},
      {{"get", "orv://PC2/C:\\a", "C:\\b", "C:\\c"}, "get takes a URL and a TARGET, not 3"},
      {{"get", "--resume", "orv://PC2/C:\\a"}, "unknown option --resume"},
      {{"init"}, "init needs --node and either --cluster or --nats"},
      {{"init", "--node", "P C", "--cluster", "spool"}, "a node name holds only letters"},
      {{"init", "--node", "PC1", "--nats", "nats://h:4222"}, "--nats needs --cluster-name"},
      {{"engine", "now"}, "engine takes no arguments"},
      {{"repair", "all"}, "repair takes no arguments"},
      {{"cluster-config", "servers"}, "cluster-config needs a folder, --servers"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--pair-messages", "0"},
       "--pair-messages lies between 1 and 10000"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--message-bytes", "65536"},
       "--message-bytes is at least 266240: a chunk of a file with its headers must fit"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--pair-messages", "1000",
        "--message-bytes", "1048576"},
       "--pair-messages times --message-bytes is at most 268435456"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--stream-bytes", "1000000"},
       "--stream-bytes is at least 100663296 (4 times --pair-messages times --message-bytes)"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--bcrypt-cost", "3"},
       "--bcrypt-cost lies between 4 and 31"},
      {{"cluster-config", "d", "--servers", "3", "--nodes", "PC1", "--hosts", "a,b"},
       "--hosts names 2 host(s) for 3 server(s): give one a server"},
      {{"cluster-config", "d", "--servers", "2", "--nodes", "PC1", "--host", "a", "--hosts", "a,b"},
       "give --host (all servers on one host) or --hosts (one a server), not both"},
      {{"cluster-config", "d", "--servers", "2", "--nodes", "PC1", "--hosts", "a,b;reboot"},
       "'b;reboot' is no host name or IPv4 address"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--tls-cert", "/etc/hostname"},
       "TLS needs --tls-cert, --tls-key and --tls-ca together"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--tls-cert", "/etc/hostname",
        "--tls-key", "/etc/hostname", "--tls-ca", "/nowhere/ca.pem"},
       "--tls-ca: no file /nowhere/ca.pem"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--tls-cert", "/etc",
        "--tls-key", "/etc/hostname", "--tls-ca", "/etc/hostname"},
       "--tls-cert: /etc not a regular file"},
      {{"cluster-config", "d", "--servers", "1", "--nodes", "PC1", "--server-user", "no-such-orv"},
       "this host has no user 'no-such-orv'"},
      {{"cluster-setup"}, "cluster-setup takes the folder that orv cluster-config wrote"},
      {{"cluster-setup", "a", "b"}, "cluster-setup takes the folder that orv cluster-config wrote"},
  };
  for (const Case& c : cases) {
    ProcessResult r = Orv(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find("orv: " + std::string(c.says)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: orv"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Named or not, no computer was made: not at --prefix, not at ~/.orv.
    for (const char* computer : {"/computer", ""}) {
      std::vector<std::string> named = c.args;
      named.insert(named.begin(), {"--prefix", root + computer + "/PC1"});
      EXPECT_EQ(Orv(named).status, 2) << c.says;
    }
    // Stops at the first case that leaves something behind, since the leftover would make the
    // later cases fail too.
    ASSERT_EQ(Contents(), std::vector<std::string>{}) << c.says;
  }
}

// A missing computer is made, as it always was; but a mistyped --prefix must not pass as an empty
// computer that answers every question with nothing: every command but init says what it made.
TEST_F(OrvWithoutComputerTest, AFolderThatIsNoComputerIsMadeOneAndTheUserIsTold) {
  std::string empty = root + "/empty";
  std::filesystem::create_directory(empty);
  std::vector<std::string> commands[] = {
      {"db", "get", "C:\\a", "k"}, {"share", "list"}, {"transfers"}, {"status-node"}, {"stop"},
      {"url", "orv://a/b"}};
  int n = 0;
  for (std::vector<std::string> command : commands) {
    // Each command meets two kinds of folder: a name that does not exist and an empty folder that
    // does. For the first command they are root/PC1 and root/empty1. The list in braces is
    // evaluated from left to right, so the second name uses the number that ++n has just raised.
    for (const std::string& folder :
         {root + "/PC" + std::to_string(++n), empty + std::to_string(n)}) {
      if (folder.starts_with(empty)) std::filesystem::create_directory(folder);
      // --prefix and the folder take places 0 and 1, so command[2] is the name of the command in
      // the messages below.
      command.insert(command.begin(), {"--prefix", folder});
      ProcessResult first = Orv(command);
      EXPECT_EQ(first.status, 0) << command[2] << ": " << first.err;
      EXPECT_TRUE(first.err.starts_with("orv: made a new, empty ORV computer at " + folder + ","))
          << first.err;
      EXPECT_TRUE(std::filesystem::is_symlink(folder + "/dosdevices/c:"));
      // Once made, it is a computer like any other: nothing more to say.
      EXPECT_EQ(Orv(command).err, "") << command[2];
      // Takes --prefix and its folder off again, so the next round can put its own in front.
      command.erase(command.begin(), command.begin() + 2);
    }
  }
  EXPECT_TRUE(
      Orv({"db", "get", "C:\\a", "k"})
          .err.starts_with("orv: made a new, empty ORV computer at " + root + "/home/.orv"));

  // init is asked to make one: it says what it made, and what comes next.
  ProcessResult init =
      Orv({"--prefix", root + "/node", "init", "--node", "PC1", "--cluster", root + "/spool"});
  ASSERT_EQ(init.status, 0) << init.err;
  // The notice of the other commands does not appear here: the same news goes to standard output,
  // as the result that was asked for.
  EXPECT_EQ(init.err, "");
  EXPECT_TRUE(init.out.starts_with("made PC1 a node of the cluster in the spool folder " + root +
                                   "/spool\n  its folders in " + root + "/node/drive_c: "))
      << init.out;
  EXPECT_NE(init.out.find("next: orv --prefix " + root + "/node engine"), std::string::npos)
      << init.out;
  EXPECT_EQ(Orv({"--prefix", root + "/node", "status", "local-id"}).out, "PC1\n");
}

}  // namespace
