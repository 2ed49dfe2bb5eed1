// The post office on real files: the envelopes it reads, and how it carries them, once and in
// their order, and sets aside what it cannot carry.
#include "engine/post_office.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/transport/spool.h"
#include "interface_files/queue.h"
#include "support/engine_fixture.h"

namespace {

class PostOfficeTest : public testing_support::EngineFixture {};

TEST(EnvelopeTest, ReadsTheTwoLinesThePostOfficeHolds) {
  struct Case {
    const char* entry;
    bool valid;
    const char* destination;
    const char* text;
  } cases[] = {
      {"SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: Return, 12\r\n", true, "PC2", "Nimbo: Return, 12"},
      {"SET SOURCE = PC1\r\nDO Shell: Send ID\r\n", true, "", "Shell: Send ID"},
      {"SET SOURCE = PC1\r\nSENDTO [PC2] two\r\nlines\r\n", true, "PC2", "two\r\nlines"},
      {"SET SOURCE = PC1\r\nHELLO\r\n", false, "", ""},
      {"Nimbo: Return, 12\r\n", false, "", ""},
      {"SET SOURCE = PC1\r\nSENDTO [PC2 no close\r\n", false, "", ""},
  };
  for (const Case& c : cases) {
    std::optional<engine::Envelope> envelope = engine::ParseEnvelope(c.entry);
    ASSERT_EQ(envelope.has_value(), c.valid) << c.entry;
    if (!c.valid) continue;
    EXPECT_EQ(envelope->source, "PC1");
    EXPECT_EQ(envelope->destination, c.destination);
    EXPECT_EQ(envelope->text, c.text);
  }
}

TEST_F(PostOfficeTest, PostOfficeCarriesEveryEnvelopeOnceAndInOrderAndSetsAsideTheRest) {
  for (const char* text :
       {"SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: a", "junk",
        "SET SOURCE = PC1\r\nSENDTO [PC9] Nimbo: b", "SET SOURCE = PC1\r\nDO Ghost: hi",
        "SET SOURCE = PC1\r\nDO Nimbo: here"}) {
    interface_files::WriteEntry(p.files(), kPostOffice, text);
  }
  EXPECT_TRUE(engine::CarryPostOffice(e));
  EXPECT_EQ(p.Read(kPostOffice), "");
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  ASSERT_EQ(pc2.Waiting().size(), 1u);
  std::string problem;
  EXPECT_EQ(pc2.Read(pc2.Waiting()[0], problem)->body, "Nimbo: a");
  EXPECT_EQ(interface_files::ReadTopEntry(p.files(), "C:\\Net\\Nimbo.POF"),
            "SET SOURCE = PC1\r\nhere\r\n");
  EXPECT_EQ(TakeAll(kDeadLetters),
            (std::vector<std::string>{"junk\r\n", "SET SOURCE = PC1\r\nSENDTO [PC9] Nimbo: b\r\n",
                                      "SET SOURCE = PC1\r\nDO Ghost: hi\r\n"}));
  std::vector<std::string> log = p.LogMessages("Engine_use.log");
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Set aside [SET SOURCE = PC1 / DO Ghost: hi] in [C:\\Net\\Dead "
                      "letters.POF]: no inbox for [Ghost] here"),
            log.end());
}

// A failure that may pass (a full disk under one inbox) is tried again a few times, in order,
// before the entry is set aside; then the entries behind it go on.
TEST_F(PostOfficeTest, APostOfficeEntryThatKeepsFailingIsSetAsideAfterAFewTries) {
  p.os().fail = [](std::string_view operation, std::string_view path) {
    return operation == "open-append" && path.ends_with("Nimbo.POF");
  };
  interface_files::WriteEntry(p.files(), kPostOffice, "SET SOURCE = PC2\r\nDO Nimbo: doomed");
  interface_files::WriteEntry(p.files(), kPostOffice, "SET SOURCE = PC2\r\nDO Other: fine");
  for (int round = 1; round < engine::kAttemptsBeforeSettingAside; ++round) {
    engine::CarryPostOffice(e);
    EXPECT_EQ(p.Read("C:\\Net\\Other.POF"), "") << round;
  }
  engine::CarryPostOffice(e);
  EXPECT_EQ(TakeAll("C:\\Net\\Other.POF"),
            std::vector<std::string>{"SET SOURCE = PC2\r\nfine\r\n"});
  EXPECT_EQ(TakeAll(kDeadLetters),
            std::vector<std::string>{"SET SOURCE = PC2\r\nDO Nimbo: doomed\r\n"});
  EXPECT_EQ(p.Read(kPostOffice), "");
}

// A text larger than the transport carries would fail however often it was tried: it is set aside
// at the first try with the reason, and the texts behind it go on.
TEST_F(PostOfficeTest, APostOfficeTextTooBigForTheTransportIsSetAsideAtOnce) {
  engine::Spool narrow(p.os(), spool_folder, "PC1", 4096);
  engine::Engine limited(p.computer(), narrow);
  std::string big = "SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: " + std::string(5000, 'x');
  interface_files::WriteEntry(p.files(), kPostOffice, big);
  interface_files::WriteEntry(p.files(), kPostOffice, "SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: a");
  EXPECT_TRUE(engine::CarryPostOffice(limited));
  EXPECT_EQ(p.Read(kPostOffice), "");
  EXPECT_EQ(TakeAll(kDeadLetters), std::vector<std::string>{big + "\r\n"});
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  ASSERT_EQ(pc2.Waiting().size(), 1u);
  std::string problem;
  EXPECT_EQ(pc2.Read(pc2.Waiting()[0], problem)->body, "Nimbo: a");
  std::string set_aside = p.LogMessages("Engine_use.log")[0];
  EXPECT_TRUE(set_aside.find("letters.POF]: 50") != std::string::npos &&
              set_aside.ends_with(" bytes is more than the spool takes (4096)"))
      << set_aside;
}

}  // namespace
