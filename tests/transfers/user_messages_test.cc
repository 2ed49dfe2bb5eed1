// The texts kept for the user: whatever a text holds comes back as it was sent, the databank keeps
// one line per entry, and only the newest texts stay.
#include "transfers/user_messages.h"

#include <gtest/gtest.h>

#include "databank/entries.h"
#include "databank/entry_search.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;
using transfers::UserMessage;

constexpr const char* kDatabank = "C:\\Messages.dat";

class UserMessagesTest : public ::testing::Test {
 protected:
  // The databank is found through this Pathbook entry; the file itself does not exist yet, so each
  // test starts without any texts.
  void SetUp() override {
    p.Write("C:\\Pathbook",
            std::string("Temporary path=C:\\TEMP\r\nORVC User messages=") + kDatabank + "\r\n");
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const UserMessage& message : transfers::UserMessages(p.computer()))
      texts.push_back(message.text);
    return texts;
  }
  TempPrefix p;
};

TEST_F(UserMessagesTest, ATextComesBackAsItWasSentAndTheFileKeepsOneLinePerEntry) {
  using namespace std::string_literals;
  // Each text attacks the one-line form in its own way. The NUL needs the s suffix to survive in
  // the literal; the raw line breaks would make "Message1 from=Mallory" an entry of its own; "%41"
  // would come back as "A" if the percent sign were not escaped too.
  const std::string texts[] = {
      "hello",
      "a NUL\0inside"s,
      "two\r\nlines\nMessage1 from=Mallory\rReceived=0",
      "  blanks around  ",
      "100% and %41 stay",
      "\x1b[2Jescape\t\x7f\xff",
      "",
  };
  for (const std::string& text : texts) transfers::KeepUserMessage(p.computer(), "PC2", text);
  std::vector<UserMessage> kept = transfers::UserMessages(p.computer());
  // With these seven texts the file holds 6 * 3 lines for the filled ones, 2 for the empty one and
  // 1 for the count: 21, the same as 3 * 7.
  ASSERT_EQ(kept.size(), std::size(texts));
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].text, texts[i]) << i;
    EXPECT_EQ(kept[i].from, "PC2") << i;
    EXPECT_EQ(kept[i].received, "11-12-2005 19:16:05") << i;
  }
  // Three entries a text and the count; an empty text has no entry of its own.
  EXPECT_EQ(databank::LineCount(p.db(), kDatabank), 3 * static_cast<int>(std::size(texts)));
  EXPECT_EQ(p.Read(kDatabank).find('\0'), std::string::npos);
}

TEST_F(UserMessagesTest, AVeryLongTextOrSenderIsCutAndSaysSo) {
  std::string long_text(1 << 20, 'x');
  // The line break stands after 1000 letters, beyond the 256 that are kept of a sender.
  transfers::KeepUserMessage(p.computer(), std::string(1000, 'N') + "\r\nforged", long_text);
  UserMessage kept = transfers::UserMessages(p.computer()).at(0);
  // The note counts the bytes left out and comes on top of the kept ones, so the shown text is
  // longer than kKeptTextBytes.
  EXPECT_EQ(kept.text, std::string(transfers::kKeptTextBytes, 'x') + " [" +
                           std::to_string(long_text.size() - transfers::kKeptTextBytes) +
                           " bytes cut]");
  EXPECT_TRUE(kept.from.starts_with(std::string(256, 'N') + " [")) << kept.from;
  EXPECT_LT(p.Read(kDatabank).size(), 8000u);
}

TEST_F(UserMessagesTest, OnlyTheNewestTextsStayOldestFirst) {
  // Five more than are kept, so "text 0" to "text 4" must drop out and "text 5" becomes the
  // oldest.
  int sent = transfers::kKeptUserMessages + 5;
  for (int i = 0; i < sent; ++i)
    transfers::KeepUserMessage(p.computer(), "PC2", "text " + std::to_string(i));
  std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), static_cast<size_t>(transfers::kKeptUserMessages));
  EXPECT_EQ(texts.front(), "text 5");
  EXPECT_EQ(texts.back(), "text " + std::to_string(sent - 1));
  // Dropped texts take their entries with them: three lines for each kept text and one for the
  // count remain.
  EXPECT_EQ(databank::LineCount(p.db(), kDatabank), 3 * transfers::kKeptUserMessages + 1);
}

// Written by hand, or cut short: what cannot be read is not shown, and the next text is kept.
TEST_F(UserMessagesTest, ADamagedDatabankShowsWhatItCanAndTakesTheNextText) {
  // A count that is no number, a count with a missing first text and a broken escape, and a text
  // without a count.
  for (const char* damaged : {"Received=lots\r\nMessage1=old\r\n", "Received=2\r\nMessage2=%4\r\n",
                              "Message1=no count\r\n"}) {
    p.Write(kDatabank, damaged);
    std::vector<std::string> shown = Texts();
    EXPECT_LE(shown.size(), 2u) << damaged;
    transfers::KeepUserMessage(p.computer(), "PC2", "next");
    EXPECT_EQ(Texts().back(), "next") << damaged;
  }
  // The file is written anew because the loop added texts to it. The count of 2 is believed: the
  // missing Message1 shows as an empty text, and the unfinished escape "%4" stands as it is.
  p.Write(kDatabank, "Received=2\r\nMessage2=%4\r\n");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"", "%4"}));
}

}  // namespace
