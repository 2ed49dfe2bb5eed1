// The search service on real databanks: the hits of a search, the answer it posts, and how an
// answer from another node is filed.
#include "engine/search_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "databank/entries.h"
#include "databank/serials.h"
#include "engine/delivery.h"
#include "engine/transport/message_format.h"
#include "engine/transport/spool.h"
#include "support/engine_fixture.h"

namespace {

class SearchServiceTest : public testing_support::EngineFixture {};

TEST_F(SearchServiceTest, FindsOneHitPerMatchingEntry) {
  p.Write("C:\\Nimbo.dat",
          "FileName1=orv://PC1/C:\\a.mp3\r\nDescribtion1=Audio "
          "song\r\nFileName2=orv://PC1/C:\\b.txt\r\n"
          "Describtion2=Text\r\nOther=audio\r\nFileName3=orv://PC1/C:\\audio.wav\r\n"
          // A file that went is marked beside its entry: the mark is no entry of its own.
          "Missing2=orv://PC1/C:\\b.txt\r\n");
  p.Write("C:\\STATUS",
          "Local ID=PC1\r\nNimbo path=C:\\N.EXE\r\nNimbo ID=Search engine\r\n"
          "KSX path=C:\\K.EXE\r\nKSX running=No\r\nGhost running=Yes\r\n");
  p.Write("C:\\Info.dat",
          "INTERNAL FLAG = EXISTS!\r\nTDS = 10:00:00 12-13-2026\r\nProcessors=2\r\n"
          "Memory=24105 MB\r\n");
  struct Case {
    const char* databank;
    const char* path;
    const char* text;
    std::vector<std::string> hits;
  } cases[] = {
      {"Nimbo file data",
       "C:\\Nimbo.dat",
       "AUDIO",
       {"FileName1=orv://PC1/C:\\a.mp3", "FileName3=orv://PC1/C:\\audio.wav"}},
      {"Nimbo file data",
       "C:\\Nimbo.dat",
       "",
       {"FileName1=orv://PC1/C:\\a.mp3", "FileName2=orv://PC1/C:\\b.txt",
        "FileName3=orv://PC1/C:\\audio.wav"}},
      {"Nimbo file data", "C:\\Nimbo.dat", "missing", {}},
      {"STATUS", "C:\\STATUS", "engine", {"Nimbo path=C:\\N.EXE"}},
      {"status", "C:\\STATUS", "", {"KSX path=C:\\K.EXE", "Nimbo path=C:\\N.EXE"}},
      {"System information", "C:\\Info.dat", "", {"Processors", "Memory"}},
      {"System information", "C:\\Info.dat", "mb", {"Memory"}},
      {"Nimbo file data", "C:\\None.dat", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::FindHits(e, c.databank, c.path, c.text), c.hits)
        << c.databank << " " << c.text;
  }
}

TEST_F(SearchServiceTest, ReadsCollectionKeysOfAnyLengthAsTheFourSeriesAndANumber) {
  // Entry 7 is a hit when the key before "needle" belongs to it.
  const std::string digits(1 << 20, '9');
  struct Case {
    std::string key;
    bool entry7;
  } cases[] = {
      {"Describtion7", true},
      {"DESCRIBTION7", true},
      {"size7", true},
      {"Modified07", true},
      {"FileName7", true},
      // Only the first nine digits count.
      {"Size000000007" + digits, true},
      {"Size0000000007", false},
      {"Size", false},
      {"Size7x", false},
      {"xSize7", false},
      {"Size 7", false},
      {"Size-7", false},
      {"Sizes7", false},
      {"Description7", false},
      {"Size000000007" + digits + "x", false},
      {std::string(1 << 20, 'S'), false},
  };
  for (const Case& c : cases) {
    p.Write("C:\\Nimbo.dat", "FileName7=u\r\n" + c.key + "=needle\r\n");
    std::vector<std::string> hits = {"FileName7=u"};
    if (!c.entry7) hits.clear();
    EXPECT_EQ(engine::FindHits(e, "Nimbo file data", "C:\\Nimbo.dat", "needle"), hits)
        << c.key.substr(0, 20);
  }
}

// Names and descriptions match without regard to case in every script.
TEST_F(SearchServiceTest, ASearchIgnoresTheCaseOfEveryLetter) {
  p.Write("C:\\Nimbo.dat",
          "FileName1=orv://PC1/C:\\Überblick.pdf\r\nFileName2=orv://PC1/C:\\café.txt\r\n"
          "FileName3=orv://PC1/C:\\東京タワー.jpg\r\nFileName4=orv://PC1/C:\\plain.txt\r\n"
          "Describtion4=ΣΟΦΙΑ\r\nFileName5=orv://PC1/C:\\bad\xff\xfe.bin\r\n");
  struct Case {
    const char* text;
    std::vector<std::string> hits;
  } cases[] = {
      {"überblick", {"FileName1=orv://PC1/C:\\Überblick.pdf"}},
      {"CAFÉ", {"FileName2=orv://PC1/C:\\café.txt"}},
      {"東京", {"FileName3=orv://PC1/C:\\東京タワー.jpg"}},
      {"σοφια", {"FileName4=orv://PC1/C:\\plain.txt"}},
      {"\xff\xfe", {"FileName5=orv://PC1/C:\\bad\xff\xfe.bin"}},
      {"\xdf\xbf", {}},  // a stray byte is no letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::FindHits(e, "Nimbo file data", "C:\\Nimbo.dat", c.text), c.hits) << c.text;
  }
}

TEST_F(SearchServiceTest, SearchPostsItsAnswerAndRefusesOtherDatabanks) {
  p.Write("C:\\Nimbo.dat", "FileName1=orv://PC1/C:\\a.mp3\r\n");
  engine::Search(e, "PC1", "Standard, Nimbo, Nimbo file data,a.mp3");
  EXPECT_EQ(p.Read("C:\\Net\\Data.dat"),
            "Nimbo file data searching completed=YES\r\n"
            "PC1's Nimbo file data search request=Standard, Nimbo, Nimbo file data,a.mp3\r\n"
            "PC1's Nimbo file data search result1=FileName1=orv://PC1/C:\\a.mp3\r\n"
            "PC1's Nimbo file data search response=YES\r\n");
  // The next answer replaces the hits of the one before, however many it had.
  engine::Search(e, "PC1", "Standard, Nimbo, Nimbo file data,nothing like it");
  EXPECT_EQ(p.Read("C:\\Net\\Data.dat"),
            "Nimbo file data searching completed=YES\r\n"
            "PC1's Nimbo file data search request=Standard, Nimbo, Nimbo file data,nothing like "
            "it\r\n"
            "PC1's Nimbo file data search response=YES\r\n");
  engine::Search(e, "PC1", "Standard, Nimbo, ORVC Spool,");
  engine::Search(e, "PC1", "Standard, Nimbo");
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  EXPECT_EQ(log[2], "Refused a search of [ORVC Spool] from [PC1]");
  EXPECT_EQ(log[3], "Refused a malformed search request from [PC1]: [Standard, Nimbo]");
}

TEST_F(SearchServiceTest, PostsWriteOnlyTheSendersOwnAnswer) {
  // Hits of an earlier answer of PC2's, and of a node whose name ends as PC2's does.
  p.Write("C:\\Net\\Data.dat",
          "MYPC2's STATUS search result1=Ruzidi path=C:\\R.EXE\r\n"
          "PC2's STATUS search result1=Old path=C:\\O.EXE\r\n"
          "PC2's STATUS search result2=Older path=C:\\P.EXE\r\n");
  engine::ApplyPost(e, {engine::MessageKind::kPost,
                        "PC2",
                        {},
                        "PC2's STATUS search request=Standard, Nimbo, STATUS,\n"
                        "PC2's STATUS search response=YES\nPC3's STATUS search response=YES\n"
                        "Nimbo running=No\nSTATUS searching completed=NO\n"});
  EXPECT_EQ(p.Read("C:\\Net\\Data.dat"),
            "MYPC2's STATUS search result1=Ruzidi path=C:\\R.EXE\r\n"
            "PC2's STATUS search request=Standard, Nimbo, STATUS,\r\n"
            "PC2's STATUS search response=YES\r\nSTATUS searching completed=NO\r\n");
  EXPECT_EQ(p.LogMessages("Engine_use.log"),
            std::vector<std::string>{"Refused 2 lines of a search answer from [PC2], the first "
                                     "for the key [PC3's STATUS search response]"});
}

// The collection of PC1 with `entries` entries whose URLs are `url_length` bytes long, each
// holding "Many".
std::string ManyEntries(int entries, size_t url_length) {
  std::string bytes;
  for (int n = 1; n <= entries; ++n) {
    std::string url = "orv://PC1/C:\\Many " + std::to_string(n) + " ";
    url += std::string(url_length - url.size(), 'x');
    bytes += "FileName" + std::to_string(n) + "=" + url + "\r\nDescribtion" + std::to_string(n) +
             "=Audio\r\n";
  }
  return bytes;
}

// An answer holds no more hits than a searcher's table files, nor more bytes than every cluster's
// servers carry, and says how many it found; a whole one says nothing of the sort.
TEST_F(SearchServiceTest, AnAnswerOfManyHitsIsCutAndSaysHowManyThereWere) {
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  struct Case {
    int entries;
    size_t url_length;
    int sent;            // hits in the answer
    const char* in_all;  // its word of how many there were
  } cases[] = {
      {101, 60, 101, ""}, {20000, 60, 101, "20000"}, {300, 2000, 23, "300"},  // as many as fit
  };
  for (const Case& c : cases) {
    p.Write("C:\\Nimbo.dat", ManyEntries(c.entries, c.url_length));
    engine::Search(e, "PC2", "Standard, Nimbo, Nimbo file data,many");
    std::vector<std::string> waiting = pc2.Waiting();
    ASSERT_EQ(waiting.size(), 1u);
    std::string problem;
    std::optional<engine::SpoolMessage> answer = pc2.Read(waiting[0], problem);
    ASSERT_TRUE(answer) << problem;
    pc2.Remove(waiting[0]);
    EXPECT_LE(engine::FormatMessage(*answer).size(), 64u * 1024) << c.entries;

    // Filed as PC2's engine files it (this computer's data variables stand in for PC2's).
    engine::ApplyPost(e, *answer);
    EXPECT_EQ(
        databank::NextSerial(p.db(), "C:\\Net\\Data.dat", "PC1's Nimbo file data search result"),
        c.sent + 1)
        << c.entries;
    EXPECT_EQ(
        databank::Query(p.db(), "C:\\Net\\Data.dat", "PC1's Nimbo file data search results in all"),
        c.in_all);
    EXPECT_EQ(databank::Query(p.db(), "C:\\Net\\Data.dat", "PC1's Nimbo file data search response"),
              "YES");
  }
}

// An answer the transport cannot carry is dropped with one record: the search was handled, and is
// neither tried again nor set aside.
TEST_F(SearchServiceTest, ASearchAnswerTooBigForTheTransportIsDroppedOnce) {
  engine::Spool narrow(p.os(), spool_folder, "PC1", 1024);
  engine::Engine limited(p.computer(), narrow);
  p.Write("C:\\Nimbo.dat", ManyEntries(50, 60));
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  pc2.Send("PC1",
           {engine::MessageKind::kText, "", {}, "Trawlix: Standard, Nimbo, Nimbo file data,many"});
  engine::ReceiveSpool(limited);
  EXPECT_TRUE(narrow.Waiting().empty());
  EXPECT_TRUE(std::filesystem::is_empty(spool_host + "/PC1/dead"));
  EXPECT_TRUE(pc2.Waiting().empty());
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) {
                            return line.starts_with("Could not answer the search of [PC2]: ") &&
                                   line.ends_with(" bytes is more than the spool takes (1024)");
                          }),
            1);
}

// However many hits an answer holds (an engine that does not cut its answers sends them all), it
// is filed as the Sets of its lines one after another would file it.
TEST_F(SearchServiceTest, AnAnswerOfManyLinesIsFiledWhole) {
  p.Write("C:\\Net\\Data.dat",
          "PC3's STATUS search response=YES\r\nPC2's Nimbo file data search result9000=stale\r\n");
  std::string body = "PC2's Nimbo file data search request=Standard, Nimbo, Nimbo file data,\n";
  for (int n = 1; n <= 5000; ++n) {
    body += "PC2's Nimbo file data search result" + std::to_string(n) + "=FileName" +
            std::to_string(n) + "=orv://PC2/C:\\" + std::to_string(n) + ".mp3\n";
  }
  body += "PC2's Nimbo file data search response=YES\nNimbo file data searching completed=YES\n";
  engine::ApplyPost(e, {engine::MessageKind::kPost, "PC2", {}, body});
  const char* data = "C:\\Net\\Data.dat";
  EXPECT_EQ(databank::NextSerial(p.db(), data, "PC2's Nimbo file data search result"), 5001);
  EXPECT_EQ(databank::Query(p.db(), data, "PC2's Nimbo file data search result4321"),
            "FileName4321=orv://PC2/C:\\4321.mp3");
  EXPECT_EQ(databank::Query(p.db(), data, "PC2's Nimbo file data search result9000"), "");
  EXPECT_EQ(databank::Query(p.db(), data, "PC3's STATUS search response"), "YES");
  EXPECT_EQ(databank::Query(p.db(), data, "Nimbo file data searching completed"), "YES");
}

}  // namespace
