// Searching and answering: the requests "[find]" sends, the tick that follows the search
// service's answers and files items, the responder, and two computers searching each other.
#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "databank/entries.h"
#include "databank/serials.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/download_feedback.h"
#include "nimbo/search.h"
#include "support/nimbo_computer.h"

namespace {

using testing_support::kDataVariables;
using testing_support::NimboComputer;

// Stands in for everything around the window: a test plays the search service by writing entries,
// plays other nodes through Deliver, and runs one tick with each call of Reciever. Nothing happens
// between ticks, so an answer has to be posted before the tick that is meant to see it.
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc.Load();
    // TakeSent empties the queue. Whatever loading sent is dropped here, because the tests compare
    // the whole list of messages and would otherwise find those in it.
    pc.TakeSent();
  }
  // What the search service of a node posts into the searching computer's data variables.
  void ServiceAnswers(const std::string& node, const std::vector<std::string>& hits,
                      const std::string& databank = "Nimbo file data") {
    // The response entry alone makes a node count as having answered; with an empty list of hits
    // it stands for a node that found nothing. The hits become numbered entries, result1, result2
    // and so on, appended to those already there, so a test that wants to replace an answer must
    // remove the old serials first.
    pc.Write(kDataVariables, node + "'s " + databank + " search response", "YES");
    for (const std::string& hit : hits) {
      databank::AppendSerial(pc.p.db(), kDataVariables, node + "'s " + databank + " search result",
                             hit);
    }
  }
  NimboComputer pc;
};

TEST_F(SearchTest, FindAsksEveryNodesSearchService) {
  // Choosing "Software" turns the search to the STATUS databank, which is why the requests below
  // name STATUS and not "Nimbo file data".
  window::OnTreeClick(pc.nimbo, window::TreeNodeByCaption(pc.w(), "Software"));
  // The text goes out untrimmed: the request ends in "STATUS," followed by " Ruz ", so the blank
  // after that comma belongs to the text itself.
  pc.w().tSearchFor.text = " Ruz ";
  // "Results at" holds the ids already asked of a node. This leftover from an earlier search must
  // be emptied by the click, or hit 1 of the new search would pass for one already requested.
  pc.Write("C:\\ORV\\Nimbo\\PC2.results.dat", "Results at", "1,");
  window::OnFindClick(pc.nimbo);
  EXPECT_EQ(
      pc.TakeSent(),
      (std::vector<std::string>{
          "SENDTO [PC1] OPEN: Trawlix", "SENDTO [PC1] Trawlix: Standard, Nimbo, STATUS, Ruz ",
          "SENDTO [PC2] OPEN: Trawlix", "SENDTO [PC2] Trawlix: Standard, Nimbo, STATUS, Ruz "}));
  EXPECT_EQ(pc.w().SearchDatabank, "STATUS");
  EXPECT_EQ(pc.w().lStats.caption, "Innitializing search...");
  EXPECT_EQ(pc.w().lResponse.caption, "Waiting for response...");
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\PC2.results.dat", "Results at"), "");
}

TEST_F(SearchTest, EveryNewHitIsRequestedOnceInHitOrder) {
  window::OnFindClick(pc.nimbo);
  pc.TakeSent();
  EXPECT_EQ(pc.w().SearchDatabank, "Nimbo file data");
  // Id 12 comes before 2 on purpose: once "12," is on record, a plain text search for "2," would
  // find it there and hit 2 would never be asked for. The order also differs from the numeric one,
  // so sorting by number would show.
  ServiceAnswers("PC2", {"FileName12=orv://PC2/C:\\a.mp3", "FileName2=orv://PC2/C:\\b.mp3",
                         "FileName3=orv://PC2/C:\\c.mp3"});
  // Reciever returns the interval to the next tick: 1 after a tick that found something to do, and
  // from there the first idle step, 2.
  EXPECT_EQ(window::Reciever(pc.nimbo), 1);
  EXPECT_EQ(pc.TakeSent(), (std::vector<std::string>{
                               "SENDTO [PC2] Nimbo: Return, 12", "SENDTO [PC2] Open: Nimbo",
                               "SENDTO [PC2] Nimbo: Return, 2", "SENDTO [PC2] Open: Nimbo",
                               "SENDTO [PC2] Nimbo: Return, 3", "SENDTO [PC2] Open: Nimbo"}));
  EXPECT_EQ(pc.w().lStats.caption, "Got 3 result(s), retrieving details...");
  EXPECT_EQ(pc.w().lResponse.caption, "1 node(s) responded.");
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\PC2.results.dat", "Results at"), "12,2,3,");
  EXPECT_EQ(window::Reciever(pc.nimbo), 2);  // idle now
  EXPECT_TRUE(pc.TakeSent().empty());

  window::OnFindClick(pc.nimbo);  // a new search asks for the same hits afresh
  pc.TakeSent();
  ServiceAnswers("PC2", {"FileName12=orv://PC2/C:\\a.mp3"});
  window::Reciever(pc.nimbo);
  // Two messages are the Return and the Open for one hit. Hit 12 was asked for in the search
  // before, so the click must have forgotten that, and hits 2 and 3 must not come back with it.
  EXPECT_EQ(pc.TakeSent().size(), 2u);
}

// A tick reads again only the answers that changed since it last read them; what it shows and
// asks stays as though it had read them all.
TEST_F(SearchTest, AnAnswerThatChangesIsReadAgainAndTheOthersStandAsRead) {
  // Real time passes here, not the test clock that the feedback tests advance. The pause sets the
  // next write apart in time from the read before it.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  window::OnFindClick(pc.nimbo);
  ServiceAnswers("PC1", {"FileName1=orv://PC1/C:\\a.mp3"});
  ServiceAnswers("PC2", {"FileName2=orv://PC2/C:\\b.mp3"});
  window::Reciever(pc.nimbo);
  settle();
  // Nothing changed since the tick before, so this one has no answer to read again, and the list
  // must still hold the hits of both nodes.
  window::Reciever(pc.nimbo);
  pc.TakeSent();
  EXPECT_EQ(pc.w().TestList.items, (std::vector<std::string>{"1", "2"}));

  // PC2 answers again with another hit of the same length, as a repeated search's post does.
  databank::RemoveAllSerials(pc.p.db(), kDataVariables, "PC2's Nimbo file data search result");
  // Only one digit differs, FileName2 against FileName3, so the number of entries and their length
  // stay the same. A check by size alone would miss the change, and hit 3 would never be asked
  // for.
  ServiceAnswers("PC2", {"FileName3=orv://PC2/C:\\b.mp3"});
  settle();
  window::Reciever(pc.nimbo);
  EXPECT_EQ(pc.TakeSent(), (std::vector<std::string>{"SENDTO [PC2] Nimbo: Return, 3",
                                                     "SENDTO [PC2] Open: Nimbo"}));
  EXPECT_EQ(pc.w().TestList.items, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(pc.w().xNodesResponded.items, (std::vector<std::string>{"PC1", "PC2"}));
  EXPECT_EQ(pc.w().lResponse.caption, "2 node(s) responded.");
  // The list of hits drops 2, but the record of what was asked keeps it: within one search the
  // record grows, so a hit that comes back is not requested twice.
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\PC2.results.dat", "Results at"), "2,3,");

  // An answer withdrawn counts no more.
  databank::RemoveEntry(pc.p.db(), kDataVariables, "PC1's Nimbo file data search response");
  // PC1's result entries are still there; taking away its response entry is enough to remove both
  // the node and its hit from the lists.
  window::Reciever(pc.nimbo);
  EXPECT_EQ(pc.w().xNodesResponded.items, (std::vector<std::string>{"PC2"}));
  EXPECT_EQ(pc.w().TestList.items, (std::vector<std::string>{"3"}));
}

TEST_F(SearchTest, CompletionMovesTheStatusLabel) {
  window::OnFindClick(pc.nimbo);
  pc.Write(kDataVariables, "Nimbo file data searching completed", "NO");
  window::Reciever(pc.nimbo);
  EXPECT_EQ(pc.w().lStats.caption, "Searching...");
  // Blanks and letter case do not matter in the value. The tick removes the entry once it has read
  // it, so the next tick finds nothing and leaves the label alone.
  pc.Write(kDataVariables, "Nimbo file data searching completed", " yes ");
  EXPECT_EQ(window::Reciever(pc.nimbo), 1);
  EXPECT_EQ(pc.w().lStats.caption, "Finnished searching! Waiting for details...");
  EXPECT_EQ(pc.Read(kDataVariables, "Nimbo file data searching completed"), "");
  window::Reciever(pc.nimbo);
  EXPECT_EQ(pc.w().lStats.caption, "Finnished searching! Waiting for details...");
}

// The bottom line follows a search until every node has answered or its budget has passed.
class SearchFeedbackTest : public SearchTest {
 protected:
  // The base class must load the window first. Without "Engine running" set to Yes the bottom line
  // would report the missing engine instead of the nodes being waited for.
  void SetUp() override {
    SearchTest::SetUp();
    pc.Write("C:\\STATUS", "Engine running", "Yes");
  }
  void Find(const std::string& text) {
    pc.w().tSearchFor.text = text;
    window::OnFindClick(pc.nimbo);
    pc.TakeSent();
  }
  // Moves the test clock and then runs one tick, so no real time is spent and a budget can be
  // tested to the millisecond. Wait(0) is simply a tick.
  void Wait(int ms) {
    pc.p.clock().Advance(std::chrono::milliseconds(ms));
    window::Reciever(pc.nimbo);
  }
  const window::Element& Line() { return pc.w().lFeedback; }
};

TEST_F(SearchFeedbackTest, NamesWhoAnsweredAndAfterTheBudgetWhoDidNot) {
  Find("song");
  EXPECT_EQ(Line().caption, "Asked 2 nodes: waiting for PC1, PC2");
  ServiceAnswers("PC1", {"FileName1=orv://PC1/C:\\a.mp3"});
  // The budget is 5000 ms, counted from the click. After 4998 and one more, 4999 have passed and
  // PC2 is still waited for; the next millisecond makes 5000, and the line turns red at exactly
  // that value.
  Wait(4998);
  EXPECT_EQ(Line().caption, "Asked 2 nodes: PC1 answered; waiting for PC2");
  EXPECT_EQ(Line().fore, window::kBlack);
  // Once hits are filed, the line counts them and the nodes they came from.
  pc.Deliver("PC1", "Item, orv://PC1/C:\\a.mp3, , 1, ");
  Wait(1);
  EXPECT_EQ(Line().caption, "1 hit from 1 node. Asked 2 nodes: PC1 answered; waiting for PC2");
  Wait(1);
  EXPECT_EQ(Line().caption, "1 hit from 1 node. Asked 2 nodes: PC1 answered; PC2 did not answer");
  EXPECT_EQ(Line().fore, window::kRed);
  ServiceAnswers("PC2", {"FileName2=orv://PC2/C:\\c.mp3"});  // late, but welcome
  // The answer needs a tick of its own before the item arrives, since that is the tick which reads
  // the hit and asks PC2 for its details.
  Wait(1);
  pc.Deliver("PC2", "Item, orv://PC2/C:\\c.mp3, , 1, ");
  Wait(1);
  EXPECT_EQ(Line().caption, "2 hits from 2 nodes. Asked 2 nodes: PC1, PC2 answered");
  EXPECT_EQ(Line().fore, window::kBlack);
  // The labels the window always had keep their own texts.
  EXPECT_EQ(pc.w().lResponse.caption, "2 node(s) responded.");
}

// Details are asked only for the hits the table files, however many the nodes found; an answer
// that its node cut short says on the line how many there were.
TEST_F(SearchFeedbackTest, DetailsAreAskedOnlyForTheRowsOfTheTable) {
  Find("song");
  std::string answers;
  for (const char* node : {"PC1", "PC2"}) {
    std::string answer = std::string(node) + "'s Nimbo file data search ";
    answers += answer + "response=YES\r\n";
    for (int n = 1; n <= 80; ++n) {
      answers += answer + "result" + std::to_string(n) + "=FileName" + std::to_string(n) +
                 "=orv://" + node + "/C:\\" + std::to_string(n) + ".mp3\r\n";
    }
  }
  // This name begins like those of the numbered hits but holds a total. It must not count as a hit
  // itself: the list at the end has 80 + 80 + 1 = 161 items, not 162.
  answers += "PC2's Nimbo file data search results in all=5000\r\n";
  pc.p.Write(kDataVariables, answers);
  Wait(1);
  std::vector<std::string> sent = pc.TakeSent();
  // Counts the Return messages alone, because an Open goes out with each of them.
  auto asked_of = [&](const std::string& node) {
    return std::count_if(sent.begin(), sent.end(), [&](const std::string& text) {
      return text.starts_with("SENDTO [" + node + "] Nimbo: Return, ");
    });
  };
  // PC1 comes first and all its 80 hits get a row; PC2 is left with the other kRows - 80. The test
  // needs kRows to lie above 80 and below 160, or nobody would be cut short.
  EXPECT_EQ(asked_of("PC1"), 80);
  EXPECT_EQ(asked_of("PC2"), window::kRows - 80);
  std::string asked;
  // Hits of PC2 that found no row are not recorded as asked for, so the record ends at id kRows -
  // 80.
  for (int n = 1; n <= window::kRows - 80; ++n) asked += std::to_string(n) + ",";
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\PC2.results.dat", "Results at"), asked);
  EXPECT_EQ(Line().caption, "Asked 2 nodes: PC1, PC2 answered; PC2 found 5000 hits and sent 80");
  // Another answer of PC1 brings no more requests: every row is spoken for.
  pc.Write(kDataVariables, "PC1's Nimbo file data search result81", "FileName81=orv://PC1/C:\\x");
  Wait(1);
  EXPECT_TRUE(pc.TakeSent().empty());
  EXPECT_EQ(pc.w().TestList.items.size(), 161u);  // every hit counts in the share shown
}

TEST_F(SearchFeedbackTest, ASearchWithoutHitsEndsAsNoHits) {
  struct Case {
    std::vector<std::string> answering;
    std::string line;
    bool red;
  } cases[] = {
      {{"PC1", "PC2"}, "No hits for \"zebra\" on 2 nodes", false},
      {{"PC2"}, "No hits for \"zebra\" on 1 node; PC1 did not answer", true},
      {{}, "No node answered the search for \"zebra\": PC1, PC2 did not answer", true},
  };
  // All cases share one window, so each click must also wipe the answers of the case before;
  // otherwise PC1 would still count as having answered in the second.
  for (const Case& c : cases) {
    Find(" zebra ");
    for (const std::string& node : c.answering) ServiceAnswers(node, {});
    // When both nodes have answered, the search ends on the next tick with no time passed. With a
    // node silent, only the full budget of 5000 ms ends it.
    Wait(c.answering.size() == 2 ? 0 : 5000);
    EXPECT_EQ(Line().caption, c.line);
    EXPECT_EQ(Line().fore, c.red ? window::kRed : window::kBlack) << c.line;
  }
}

TEST_F(SearchFeedbackTest, TheBudgetIsASettingWrittenBackWhenMissing) {
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\Nimbo.cfg", "Search budget"), "5000");
  // Uses a second computer because the fixture's window is already loaded, and the setting has to
  // be in the configuration before Load reads it.
  NimboComputer impatient;
  impatient.Write("C:\\ORV\\Nimbo\\Nimbo.cfg", "Search budget", "250");
  impatient.Load();
  window::OnFindClick(impatient.nimbo);
  // Exactly 250 ms is enough, as the limit itself counts as passed. No engine was marked as
  // running on this computer, so the line joins that notice with the nodes that stayed silent.
  impatient.p.clock().Advance(std::chrono::milliseconds(250));
  window::Reciever(impatient.nimbo);
  EXPECT_EQ(impatient.w().lFeedback.caption,
            "No message engine runs on this computer: start it with orv engine; PC1, PC2 did not "
            "answer");
}

TEST_F(SearchFeedbackTest, WithoutAnEngineTheClickSaysSoAndTheFirstAnswerTakesItBack) {
  pc.Write("C:\\STATUS", "Engine running", "No");
  Find("song");
  EXPECT_EQ(Line().caption, "No message engine runs on this computer: start it with orv engine");
  EXPECT_EQ(Line().fore, window::kRed);
  Wait(5000);
  EXPECT_EQ(Line().caption,
            "No message engine runs on this computer: start it with orv engine; PC1, PC2 did not "
            "answer");
  // "Engine running" still says No from here on. An answer that arrived outweighs the entry, and
  // the line goes back to reporting the search.
  ServiceAnswers("PC1", {});
  ServiceAnswers("PC2", {});
  Wait(1);
  EXPECT_EQ(Line().caption, "No hits for \"song\" on 2 nodes");
}

TEST_F(SearchFeedbackTest, WithoutAPostOfficeQueueNothingIsSentAndTheClickSaysWhy) {
  struct Case {
    std::string queue;
    std::string line;
  } cases[] = {
      {"",
       "No post-office queue: C:\\Pathbook names no \"ORVC PO Input\"; make this computer "
       "an ORV computer with orv init"},
      {"C:\\Gone\\PO.POF",
       "No post-office queue: its folder C:\\Gone does not exist; make this "
       "computer an ORV computer with orv init"},
  };
  // The entry changes between clicks without a reload, so the queue has to be looked up at each
  // click. Refusing must also leave no trace: no folder is made for the queue and the response
  // label stays empty.
  for (const Case& c : cases) {
    pc.Write("C:\\Pathbook", "ORVC PO Input", c.queue);
    window::OnFindClick(pc.nimbo);
    EXPECT_EQ(Line().caption, c.line);
    EXPECT_EQ(Line().fore, window::kRed);
    EXPECT_EQ(pc.w().lResponse.caption, "");  // no search was started
    EXPECT_FALSE(pc.p.Exists("C:\\Gone"));
  }
  // TakeSent can look into the real queue again once its path is restored, and finding it empty
  // shows that neither click sent anything there.
  pc.Write("C:\\Pathbook", "ORVC PO Input", testing_support::kPostOffice);
  EXPECT_TRUE(pc.TakeSent().empty());
}

TEST_F(SearchTest, ItemsFillTheNextRowAndKeepOldValuesForEmptyFields) {
  window::OnFindClick(pc.nimbo);
  // Four hits make the share easy to follow: one item filed is 1 of 4, or 25%.
  ServiceAnswers("PC2", {"FileName1=x", "FileName2=y", "FileName3=z", "FileName4=w"});
  window::Reciever(pc.nimbo);
  // Blanks around a field are cut off, the size 4096.6 is rounded to 4097, and the date is
  // compared without its time of day. The details label then shows that date month first, as
  // 04-01-2005.
  pc.Deliver("PC2", "Item, orv://PC2/C:\\Music\\a.mp3 ,A song, 4096.6, 01-Apr-2005 10:11:12");
  window::Reciever(pc.nimbo);
  const window::ResultRow& row = pc.w().Results[0];
  EXPECT_EQ(row.Source, "PC2");
  EXPECT_EQ(row.URL, "orv://PC2/C:\\Music\\a.mp3");
  EXPECT_EQ(row.Description, "A song");
  EXPECT_EQ(row.Size, 4097);
  EXPECT_EQ(row.Modified, (dates::DateTime{2005, 4, 1}));
  EXPECT_EQ(pc.w().lStats.caption, "25% of the results displayed.");
  EXPECT_EQ(pc.w().lFile[0].caption, "a.mp3, A song...");
  EXPECT_EQ(pc.w().lDetails[0].caption, "Size: 4097, Modified: 04-01-2005");

  // Row 1 is the next to be filled and gets leftovers first. The empty description and date in the
  // item leave them as they are, while the size 0 is a real value and is filed.
  pc.w().Results[1].Description = "kept";
  pc.w().Results[1].Modified = dates::DateTime{2001, 2, 3};
  window::FileItem(pc.nimbo, " orv://PC2/C:\\b.mp3, , 0, ");
  EXPECT_EQ(pc.w().Results[1].Size, 0);
  EXPECT_EQ(pc.w().Results[1].Description, "kept");
  EXPECT_EQ(pc.w().Results[1].Modified, (dates::DateTime{2001, 2, 3}));
  // A size that is no number is filed as 0, and a date that cannot be read leaves the row without
  // one; the item is still kept.
  window::FileItem(pc.nimbo, "orv://PC2/C:\\c.mp3, c, lots, no date");
  EXPECT_EQ(pc.w().Results[2].Size, 0);
  EXPECT_EQ(pc.w().Results[2].Modified, std::nullopt);
  window::FileItem(pc.nimbo, "orv://PC2/C:\\d.mp3");  // fewer fields: the rest count as empty
  EXPECT_EQ(pc.w().Results[3].URL, "orv://PC2/C:\\d.mp3");
}

TEST_F(SearchTest, ItemsOutsideTheTableOrTheSearchAreKeptOut) {
  // FileItem is called directly and without a search, so there are no hits to divide by and the
  // label shows a plain count.
  window::FileItem(pc.nimbo, "orv://PC2/C:\\a.mp3, early");
  EXPECT_EQ(pc.w().lStats.caption, "1 result(s) displayed.");  // no hit known yet: no percentage
  // With ResultCount at kRows the next row would lie past the end of the table, so the item must
  // be dropped and the count must stay.
  pc.w().ResultCount = window::kRows;
  window::FileItem(pc.nimbo, "orv://PC2/C:\\late.mp3, late");
  EXPECT_EQ(pc.w().ResultCount, window::kRows);
  pc.w().ResultCount = 1;
  // Brings the collection back into view. The result table is not what the user sees then, and an
  // item that arrives must not be filed into it.
  window::xRestoreAll(pc.nimbo);
  window::FileItem(pc.nimbo, "orv://PC2/C:\\b.mp3, while the collection shows");
  EXPECT_EQ(pc.w().Results[1].URL, "");
}

// A new search shows nothing of the one before: no row, no description, no selection and no
// scroll position; and an answer or an item that belongs to an earlier search never counts in
// it, however late it comes.
TEST_F(SearchTest, ANewSearchShowsNothingOfTheSearchBefore) {
  // Four hits are asked for but just three items arrive before the next search, which leaves one
  // that can come late.
  window::OnFindClick(pc.nimbo);
  ServiceAnswers("PC2", {"FileName1=orv://PC2/C:\\drone.mov", "FileName2=orv://PC2/C:\\a.mp3",
                         "FileName3=orv://PC2/C:\\b.mp3", "FileName4=orv://PC2/C:\\c.mp3"});
  window::Reciever(pc.nimbo);
  for (const char* item :
       {"Item, orv://PC2/C:\\drone.mov, drone flight.mov, 9, ", "Item, orv://PC2/C:\\a.mp3, , 1, ",
        "Item, orv://PC2/C:\\b.mp3, , 1, "}) {
    pc.Deliver("PC2", item);
    window::Reciever(pc.nimbo);
  }
  // The user picks the drone flight and scrolls it out of sight; its details stay.
  window::OnDetailsClick(pc.nimbo, 0);
  window::OnDownMouseDown(pc.nimbo);
  ASSERT_EQ(pc.w().TopRow, 1);
  ASSERT_EQ(pc.w().lURL.caption, "orv://PC2/C:\\drone.mov");

  pc.w().tSearchFor.text = "Konzert";
  // An empty field in an item keeps what its row held before, so the click has to clear the rows
  // themselves and not just the labels. Otherwise Konzert.mp3, which arrives without a
  // description, would be shown as "drone flight.mov".
  window::OnFindClick(pc.nimbo);
  pc.TakeSent();
  EXPECT_EQ(pc.w().TopRow, 0);
  EXPECT_EQ(pc.w().lURL.caption, "");
  EXPECT_EQ(pc.w().lLongDesc.caption, "");
  EXPECT_TRUE(window::RefuseDownloadOfNothing(pc.nimbo));
  // The fourth item of the search before comes late, and then PC2's answer to the one before.
  pc.Deliver("PC2", "Item, orv://PC2/C:\\c.mp3, late, 1, ");
  // PC2 has been asked for no details in the new search yet, so this item can only belong to the
  // one before.
  window::Reciever(pc.nimbo);
  ServiceAnswers("PC2", {"FileName1=orv://PC2/C:\\drone.mov"});
  // The request entry repeats the request that an answer belongs to, with the searched text after
  // the last comma. Here that text is empty, as in the first search, and does not match "Konzert",
  // so the answer is left out. In tests that write no such entry the answer counts.
  pc.Write(kDataVariables, "PC2's Nimbo file data search request",
           "Standard, Nimbo, Nimbo file data,");
  window::Reciever(pc.nimbo);
  EXPECT_EQ(pc.w().ResultCount, 0);
  EXPECT_TRUE(pc.TakeSent().empty()) << "no details asked for the earlier search's hit";
  EXPECT_EQ(pc.w().lResponse.caption, "Waiting for response...");

  // This search's answer and item: one hit, shown in the first row, without the old description.
  ServiceAnswers("PC2", {"FileName7=orv://PC2/C:\\Konzert.mp3"});
  pc.Write(kDataVariables, "PC2's Nimbo file data search request",
           "Standard, Nimbo, Nimbo file data,Konzert");
  window::Reciever(pc.nimbo);
  EXPECT_EQ(pc.TakeSent(), (std::vector<std::string>{"SENDTO [PC2] Nimbo: Return, 7",
                                                     "SENDTO [PC2] Open: Nimbo"}));
  pc.Deliver("PC2", "Item, orv://PC2/C:\\Konzert.mp3, , 5, ");
  window::Reciever(pc.nimbo);
  EXPECT_EQ(pc.w().ResultCount, 1);
  EXPECT_EQ(pc.w().lFile[0].caption, "Konzert.mp3, ...");
  EXPECT_EQ(pc.w().lSource[1].caption, "");
  EXPECT_EQ(pc.w().lStats.caption, "100% of the results displayed.");
  // Nobody has clicked a row since the new search began, yet the details show the first row once
  // it is filed.
  EXPECT_EQ(pc.w().lURL.caption, "orv://PC2/C:\\Konzert.mp3");
}

// Items beyond what was asked never make the share shown pass all of it.
TEST_F(SearchTest, TheShareOfTheResultsShownNeverPassesAllOfThem) {
  window::OnFindClick(pc.nimbo);
  ServiceAnswers("PC2", {"FileName1=orv://PC2/C:\\a.mp3"});
  window::Reciever(pc.nimbo);
  // Three items for one hit would make 300%, so the share has to be capped at 100%.
  for (int i = 0; i < 3; ++i) window::FileItem(pc.nimbo, "orv://PC2/C:\\a.mp3, again");
  EXPECT_EQ(pc.w().lStats.caption, "100% of the results displayed.");
}

TEST_F(SearchFeedbackTest, WithNoNodeToAskTheLineSaysWhatToDo) {
  pc.w().NodeList.items.clear();
  struct Case {
    const char* local_id;
    const char* engine_running;
    const char* line;
  } cases[] = {
      {"", "NO",
       "No node to ask: the cluster nodes folder lists none; join a cluster with orv init"},
      {"PC1", "NO",
       "No node to ask: the message engine does not run, and it lists the cluster's nodes; start "
       "it with orv engine"},
      {"PC1", "YES",
       "No node to ask yet: the message engine lists the cluster's nodes within seconds of its "
       "start; search again then"},
  };
  // The local id is looked at before the engine: the first case lacks both, and its line speaks of
  // joining a cluster. The tick after the click must leave the line as it is.
  for (const Case& c : cases) {
    pc.Write("C:\\STATUS", "Local ID", c.local_id);
    pc.Write("C:\\STATUS", "Engine running", c.engine_running);
    window::OnFindClick(pc.nimbo);
    window::Reciever(pc.nimbo);
    EXPECT_EQ(Line().caption, c.line) << c.local_id << " " << c.engine_running;
  }
}

TEST_F(SearchFeedbackTest, ARowWhoseAddressNamesNoComputerIsRefusedForThat) {
  pc.w().lURL.caption = "Processors";
  EXPECT_TRUE(window::RefuseDownloadOfNothing(pc.nimbo));
  EXPECT_EQ(Line().caption, "Nothing to download: Processors names no computer to fetch it from");
  pc.w().lURL.caption = "";
  EXPECT_TRUE(window::RefuseDownloadOfNothing(pc.nimbo));
  EXPECT_EQ(Line().caption, "Nothing to download: click a result first");
}

TEST(IntervalTest, IdleTicksCreepUpToHalfThePulse) {
  std::vector<int> intervals;
  int interval = 1;
  for (int i = 0; i < 19; ++i)
    intervals.push_back(interval = window::NextIdleInterval(interval, 1000));
  // The values fit interval * 1000 / (500 + interval), rounded: 16 gives 16000 / 516 = 31, and 31
  // gives 31000 / 531 = 58. Small intervals nearly double, and 499 gives 499 again, so the limit
  // of 500 is not reached.
  EXPECT_EQ(intervals, (std::vector<int>{2, 4, 8, 16, 31, 58, 104, 172, 256, 339, 404, 447, 472,
                                         486, 493, 496, 498, 499, 499}));
  // With a pulse of -40 the same formula would give 40 * -40 / (-20 + 40) = -80, so the result
  // needs a floor of 1.
  EXPECT_GE(window::NextIdleInterval(40, -40), 1);
}

TEST(ResultIdentifierTest, DependsOnTheDatabankSearched) {
  // A file hit gives the number after "FileName", and an entry of another name gives 0. A STATUS
  // hit gives what stands before " path" plus "-S", so "Ruzidi" without " path" leaves just "-S".
  // System information gives the entry's name plus "-H". The databank's name is compared without
  // regard to case.
  struct Case {
    const char* databank;
    const char* hit;
    const char* id;
  } cases[] = {
      {"Nimbo file data", "FileName12 = orv://PC1/C:\\a.mp3", "12"},
      {"status", " Ruzidi path=C:\\R.EXE ", "Ruzidi-S"},
      {"STATUS", "Ruzidi", "-S"},
      {"system INFORMATION", "Processors", "Processors-H"},
      {"Nimbo file data", "Describtion", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(window::ResultIdentifier(c.databank, c.hit), c.id) << c.hit;
}

class ResponderTest : public SearchTest {
 protected:
  // What the window sends back to questions from PC2 that all arrive before its next ticks, one
  // tick for each.
  std::vector<std::string> AnswersTo(const std::vector<std::string>& questions) {
    // All questions wait in the inbox before the first tick, so a tick must take out one and leave
    // the others for the ticks that follow.
    for (const std::string& question : questions) pc.Deliver("PC2", question);
    for (size_t i = 0; i < questions.size(); ++i) window::Reciever(pc.nimbo);
    return pc.TakeSent();
  }
};

TEST_F(ResponderTest, AnswersFromTheCollectionMeasuringLocalFiles) {
  // The file has 500 bytes while the collection says 7, so the answer shows which of the two was
  // used.
  pc.p.Write("C:\\a.mp3", std::string(500, 'x'));
  tm april{};
  // tm counts years from 1900 and months from 0, so 105 and 3 mean April 2005. Noon keeps the date
  // the same even if summer time shifts the hour.
  april.tm_year = 105;
  april.tm_mon = 3;
  april.tm_mday = 1;
  april.tm_hour = 12;
  utimbuf times{mktime(&april), mktime(&april)};
  utime(pc.p.os().HostPath("C:\\a.mp3").c_str(), &times);
  // The address says "pc1" in small letters and must still be recognised as this computer, PC1.
  // The comma in the description is sent as %2C, because commas separate the fields of an item.
  pc.p.Write(
      "C:\\ORV\\Nimbo\\Nimbo.dat",
      "FileName3=orv://pc1/C:\\a.mp3\r\nDescribtion3=Song, live\r\nSize3=7\r\nModified3=x\r\n");
  pc.Deliver("PC2", "Return, 3");
  window::Reciever(pc.nimbo);
  EXPECT_EQ(pc.w().lStats.caption, "Providing information for [ 3]...");
  EXPECT_EQ(pc.TakeSent(), std::vector<std::string>{
                               "SENDTO [PC2] Nimbo: Item, orv://pc1/C:\\a.mp3, Song%2C live, 500, "
                               "01-Apr-2005"});
  // With the file gone there is nothing to measure, and the answer falls back on the size 7 and
  // the date text "x" stored in the collection.
  pc.p.os().Remove("C:\\a.mp3");
  EXPECT_EQ(AnswersTo({"Return, 3"}),
            std::vector<std::string>{
                "SENDTO [PC2] Nimbo: Item, orv://pc1/C:\\a.mp3, Song%2C live, 7, x"});
}

TEST_F(ResponderTest, MeasuresNothingThatLiesOnAnotherComputer) {
  // A file of the same path exists here, but the entry's address names PC9. Its size must not be
  // sent as that of PC9's file, so the fields stay empty.
  pc.p.Write("C:\\secret.txt", "12345");
  pc.p.Write("C:\\ORV\\Nimbo\\Nimbo.dat", "FileName1=orv://PC9/C:\\secret.txt\r\n");
  // Id 77 is not in the collection and is still answered, with an item whose fields are all empty.
  EXPECT_EQ(AnswersTo({"Return, 1", "Return, 77"}),
            (std::vector<std::string>{"SENDTO [PC2] Nimbo: Item, orv://PC9/C:\\secret.txt, , , ",
                                      "SENDTO [PC2] Nimbo: Item, , , , "}));
}

TEST_F(ResponderTest, AnswersRegisteredSoftwareAndSystemInformation) {
  pc.p.Write("C:\\R.EXE", "12345");
  pc.Write("C:\\STATUS", "Ruzidi path", "C:\\R.EXE");
  pc.Write("C:\\STATUS", "Ruzidi ID", "Repair");
  pc.Write("C:\\STATUS", "Ruzidi last login date", "11-12-2005");
  pc.Write("C:\\STATUS", "Ruzidi last login time", "19:16:05");
  pc.p.Write("C:\\SysInfo.dat", "Processors=2\r\nTDS=19:16:05 11-12-2005\r\n");
  // The ending of the id picks the source: "-S" reads the program's STATUS entries and measures
  // the file at its path, 5 bytes here, while "-H" reads C:\SysInfo.dat, sends the value as the
  // description, leaves the size empty and gives TDS as the date.
  EXPECT_EQ(AnswersTo({"Return, Ruzidi-S", "Return, Processors-H"}),
            (std::vector<std::string>{
                "SENDTO [PC2] Nimbo: Item, orv://PC1/C:\\R.EXE, Repair, 5, 11-12-2005 19:16:05",
                "SENDTO [PC2] Nimbo: Item, Processors, 2, , 19:16:05 11-12-2005"}));
}

TEST_F(ResponderTest, AnswersVersionQuestionsAndAnythingElse) {
  std::string notice =
      "SENDTO [PC2] User: Message from Nimbo program: My version is ORV Multimedia "
      "communications engine v101d";
  // Only "?" gets the bare version. Other texts get the notice, and so does a "Return" that
  // carries no id.
  EXPECT_EQ(
      AnswersTo({"?", "Hello", "Return", "weird, text"}),
      (std::vector<std::string>{"SENDTO [PC2] User: ORV Multimedia communications engine v101d\r\n",
                                notice, notice, notice}));
}

// What the message engine does between computers, reduced to moving entries: each envelope from a
// post office goes into the addressed computer's inbox, without its "Nimbo: " prefix; the texts
// for the search service and the engine itself are put aside.
void Courier(std::vector<NimboComputer*> cluster) {
  for (NimboComputer* from : cluster) {
    std::string source = databank::Query(from->p.db(), "C:\\STATUS", "Local ID");
    for (const std::string& envelope : from->TakeSent()) {
      // In "SENDTO [PC2] Nimbo: Return, 1" the name starts at 8, right after "SENDTO [", and the
      // bracket closes at 11, so the name is 3 letters long and the text begins at 13.
      size_t close = envelope.find("] ");
      std::string to = envelope.substr(8, close - 8);
      std::string text = envelope.substr(close + 2);
      if (!text.starts_with("Nimbo: ")) continue;
      for (NimboComputer* target : cluster) {
        if (databank::Query(target->p.db(), "C:\\STATUS", "Local ID") == to) {
          // The 7 characters cut off are "Nimbo: ". The sender's id goes along, since that is
          // where the receiving window addresses its answer.
          target->Deliver(source, text.substr(7));
        }
      }
    }
  }
}

TEST(TwoComputersSearchTest, HitsOfOneComputerAreFiledOnTheOther) {
  NimboComputer pc1("PC1");
  NimboComputer pc2("PC2");
  pc1.Load();
  pc2.Load();
  // The file name holds a comma and the description a comma and a percent sign, so the test passes
  // only if what the sender encodes is decoded again by the receiver.
  pc2.p.Write("C:\\Music\\Best, of.mp3", std::string(300, 'x'));
  pc2.p.Write("C:\\ORV\\Nimbo\\Nimbo.dat",
              "FileName1=orv://PC2/C:\\Music\\Best, of.mp3\r\nDescribtion1=Hits, 100% live\r\n");
  window::OnTreeClick(pc1.nimbo, window::TreeNodeByCaption(pc1.w(), "Audio"));
  window::OnFindClick(pc1.nimbo);
  // The search service of PC2 found the first entry of PC2's collection.
  pc1.Write(kDataVariables, "PC2's Nimbo file data search response", "YES");
  // The hit's address is cut short because only its id, 1, is used; the full address arrives with
  // the item. The size of 300 is not in the collection either and comes from PC2 measuring the
  // file.
  pc1.Write(kDataVariables, "PC2's Nimbo file data search result1", "FileName1=orv://PC2/...");
  // In the first round PC1 asks, PC2 answers and the item reaches PC1's inbox; in the second PC1
  // files it. The third shows that nothing is filed twice or lost afterwards.
  for (int round = 0; round < 3; ++round) {
    window::Reciever(pc1.nimbo);
    Courier({&pc1, &pc2});
    window::Reciever(pc2.nimbo);
    Courier({&pc1, &pc2});
  }
  const window::ResultRow& row = pc1.w().Results[0];
  EXPECT_EQ(row.Source, "PC2");
  EXPECT_EQ(row.URL, "orv://PC2/C:\\Music\\Best, of.mp3");
  EXPECT_EQ(row.Description, "Hits, 100% live");
  EXPECT_EQ(row.Size, 300);
  EXPECT_EQ(pc1.w().lFile[0].caption, "Best, of.mp3, Hits, 100% live...");
  EXPECT_EQ(pc1.w().lStats.caption, "100% of the results displayed.");
}

}  // namespace
