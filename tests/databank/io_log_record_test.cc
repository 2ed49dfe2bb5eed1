// The databank log of a whole search, byte for byte. Programs outside this one read the log, so
// making the store faster (kept copies of files, open logs, a turn skipped when nothing is
// written) must leave every record as it was: the log of this session was recorded before those
// changes, and any difference is a fault. It was recorded once more when the window stopped
// reading again the answers of nodes whose entries had not changed (and rewriting an unchanged
// "Results at"): those reads and writes left the log, and a few reads that they used to push out
// of the read cache are now answered from it. Set ORV_RECORD_IO_LOG to a host file to record it
// anew.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "databank/entries.h"
#include "databank/serials.h"
#include "support/host_files.h"
#include "support/nimbo_computer.h"
#include "nimbo/search.h"

namespace {

using testing_support::kDataVariables;

// The service of a node posting its answer and hits into the searching computer's data variables.
void ServiceAnswers(testing_support::NimboComputer& pc, const std::string& node, int hits) {
  pc.Write(kDataVariables, node + "'s Nimbo file data search response", "YES");
  for (int n = 1; n <= hits; ++n) {
    databank::AppendSerial(
        pc.p.db(), kDataVariables, node + "'s Nimbo file data search result",
        "FileName" + std::to_string(n) + "=orv://" + node + "/C:\\" + std::to_string(n) + ".mp3");
  }
}

// Lets the files written so far settle, so that the reads after it may use kept copies.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

std::string SessionLog() {
  testing_support::NimboComputer pc("PC1", {"PC1", "PC2", "PC3"});
  pc.Load();
  pc.p.Write("C:\\ORV\\Nimbo\\Nimbo.dat",
             "FileName1=orv://PC1/C:\\1.mp3\r\nDescribtion1=One\r\nSize1=10\r\n");
  window::OnFindClick(pc.nimbo);
  window::Reciever(pc.nimbo);  // nobody answered yet
  ServiceAnswers(pc, "PC2", 3);
  window::Reciever(pc.nimbo);  // asks for the three hits
  Settle();
  window::Reciever(pc.nimbo);  // asks for nothing again, from settled files
  window::Reciever(pc.nimbo);
  ServiceAnswers(pc, "PC3", 12);
  window::Reciever(pc.nimbo);
  Settle();
  for (int i = 0; i < 3; ++i) {
    pc.Deliver("PC2", "Item, orv://PC2/C:\\" + std::to_string(i + 1) +
                          ".mp3, A song, 4096, "
                          "01-Apr-2005 10:11:12");
    window::Reciever(pc.nimbo);
  }
  pc.Deliver("PC3", "Return, 1");  // this computer answers another one's search
  window::Reciever(pc.nimbo);
  pc.Write(kDataVariables, "Nimbo file data searching completed", "YES");
  window::Reciever(pc.nimbo);
  Settle();
  window::Reciever(pc.nimbo);
  // Values that fit their room, that do not, and removals.
  pc.Write("C:\\ORV\\Nimbo\\Nimbo.dat", "Describtion1", "Two");
  pc.Write("C:\\ORV\\Nimbo\\Nimbo.dat", "Describtion1", "A much longer description");
  pc.Write("C:\\ORV\\Nimbo\\Nimbo.dat", "Describtion1", "A much longer description");
  databank::RemoveEntry(pc.p.db(), "C:\\ORV\\Nimbo\\Nimbo.dat", "Size1");
  window::OnFindClick(pc.nimbo);  // a new search clears the last one's entries
  window::Reciever(pc.nimbo);
  return pc.p.Read("C:\\ORV\\Nimbo\\Database_IO.log");
}

TEST(IoLogRecordTest, ASearchLogsEveryRecordAsBefore) {
  std::string log = SessionLog();
  if (const char* record = std::getenv("ORV_RECORD_IO_LOG")) {
    testing_support::WriteHostFile(record, log);
    GTEST_SKIP() << "recorded the log into " << record;
  }
  std::string expected = testing_support::ReadHostFile(ORV_TEST_DATA "/search_io.log");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(log, expected);
}

}  // namespace
