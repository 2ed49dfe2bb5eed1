// Texts into an application's inbox, on real files: the backlog an inbox holds while other
// senders have their turns, and an append cut off by a kill, which ends with the text in once.
#include "engine/inbox_delivery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/applied_ids.h"
#include "engine/delivery.h"
#include "engine/engine.h"
#include "engine/transport/spool.h"
#include "interface_files/queue.h"
#include "support/engine_fixture.h"

namespace {

class InboxDeliveryTest : public testing_support::EngineFixture {};

int CountOf(const std::vector<std::string>& entries, const std::string& text) {
  return static_cast<int>(std::count(entries.begin(), entries.end(), text));
}

// A node that sends thousands fills the application's inbox up to its backlog and waits there,
// in its order, while the texts of another node go in at their turn.
TEST_F(InboxDeliveryTest, AnInboxTakesItsBacklogAndTheOtherSendersHaveTheirTurns) {
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  engine::Spool pc3(p.os(), spool_folder, "PC3");
  pc3.Join();
  constexpr int kFlood = engine::kInboxEntriesHeld + 30;
  for (int i = 0; i < kFlood; ++i)
    pc2.Send("PC1", {engine::MessageKind::kText, "", {}, "Nimbo: flood " + std::to_string(i)});
  for (int i = 0; i < 3; ++i)
    pc3.Send("PC1", {engine::MessageKind::kText, "", {}, "Nimbo: answer " + std::to_string(i)});
  while (engine::ReceiveSpool(e)) {
  }
  EXPECT_TRUE(engine::InboxHasRoom(p.os(), "C:\\Net\\Nimbo.POF", 0) == false);
  EXPECT_EQ(spool.Waiting().size(), static_cast<size_t>(kFlood + 3 - engine::kInboxEntriesHeld));
  // The answers went in among the first texts, though sent after the whole flood.
  std::vector<std::string> first = TakeAll("C:\\Net\\Nimbo.POF");
  ASSERT_EQ(first.size(), static_cast<size_t>(engine::kInboxEntriesHeld));
  for (int i = 0; i < 3; ++i) {
    auto answer = std::find(first.begin(), first.end(),
                            "SET SOURCE = PC3\r\nanswer " + std::to_string(i) + "\r\n");
    ASSERT_NE(answer, first.end());
    EXPECT_LT(answer - first.begin(), 8);
  }
  // Taken, the inbox has room for the rest of the flood, which comes in its order.
  while (engine::ReceiveSpool(e)) {
  }
  std::vector<std::string> rest = TakeAll("C:\\Net\\Nimbo.POF");
  first.insert(first.end(), rest.begin(), rest.end());
  std::vector<std::string> flood;
  for (const std::string& entry : first) {
    if (entry.starts_with("SET SOURCE = PC2\r\n")) flood.push_back(entry);
  }
  ASSERT_EQ(flood.size(), static_cast<size_t>(kFlood));
  for (int i = 0; i < kFlood; ++i) {
    EXPECT_EQ(flood[i], "SET SOURCE = PC2\r\nflood " + std::to_string(i) + "\r\n");
  }
  EXPECT_TRUE(spool.Waiting().empty());
}

// An engine killed in the middle of an append leaves it begun in its record of applied ids, with
// the entry beside the inbox. The next start decides from the inbox, and from what the
// application took off it meanwhile, whether the entry got in: the message, which the spool hands
// out again, ends in the inbox once in every case.
TEST_F(InboxDeliveryTest, AnAppendCutOffByAKillEndsWithTheTextInTheInboxOnce) {
  enum class Cut { kBeforeTheAppend, kAfterTheAppend, kAfterTheAppendAndTheTaking };
  for (Cut cut : {Cut::kBeforeTheAppend, Cut::kAfterTheAppend, Cut::kAfterTheAppendAndTheTaking}) {
    SCOPED_TRACE(static_cast<int>(cut));
    std::string text = "cut " + std::to_string(static_cast<int>(cut));
    engine::Spool(p.os(), spool_folder, "PC2")
        .Send("PC1", {engine::MessageKind::kText, "", {}, "Nimbo: " + text});
    std::string name = spool.Waiting().at(0);
    std::string id = "spool/" + name;
    // What the killed engine did before its kill.
    std::string entry = interface_files::FormatEntry(p.files(), "SET SOURCE = PC2\r\n" + text);
    p.Write("C:\\Net\\Nimbo.POF.delivering",
            id + "\n" + std::to_string(entry.size()) + "\n" + entry);
    {
      engine::AppliedIds killed(p.os(), "C:\\ORV\\Test\\Applied message ids");
      killed.Begin(id, "C:\\Net\\Nimbo.POF");
    }
    if (cut != Cut::kBeforeTheAppend)
      interface_files::AppendEntry(p.files(), "C:\\Net\\Nimbo.POF", entry);
    std::vector<std::string> taken;
    if (cut == Cut::kAfterTheAppendAndTheTaking) taken = TakeAll("C:\\Net\\Nimbo.POF");

    engine::Engine restarted(p.computer(), spool);
    engine::SettleInterruptedAppends(restarted);
    EXPECT_TRUE(restarted.applied.Interrupted().empty());
    engine::ReceiveSpool(restarted);
    std::vector<std::string> inbox = TakeAll("C:\\Net\\Nimbo.POF");
    taken.insert(taken.end(), inbox.begin(), inbox.end());
    EXPECT_EQ(CountOf(taken, "SET SOURCE = PC2\r\n" + text + "\r\n"), 1);
    EXPECT_TRUE(spool.Waiting().empty());
    EXPECT_FALSE(p.Exists("C:\\Net\\Nimbo.POF.delivering"));
  }
}

}  // namespace
