// The "SET SOURCE" line that carries a text's sender.
#include "interface_files/source_header.h"

#include <gtest/gtest.h>

#include "databank/entries.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Checks both directions of the header line: a sender and body are joined into one text, and a
// text is split back into them. The local id is fixed at PC7, so PC7 in a result shows that the
// fallback was taken and not a sender from the input.
class SourceHeaderTest : public ::testing::Test {
 protected:
  interface_files::LocalId local_id = [] { return std::string("PC7"); };
  TempPrefix p;
};

// A blank body gives an empty text, not a header standing alone.
TEST_F(SourceHeaderTest, AddSourceHeaderPutsTheLocalIdForNoAddress) {
  struct Case {
    const char* source;
    const char* body;
    const char* text;
  } cases[] = {
      {"PC1", "Nimbo: Return, 12", "SET SOURCE = PC1\r\nNimbo: Return, 12"},
      {"0.0.0.0", "x", "SET SOURCE = PC7\r\nx"},
      {" 0.0.0.0 ", "x", "SET SOURCE = PC7\r\nx"},
      {"", "x", "SET SOURCE = PC7\r\nx"},
      {"PC1", "   ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(interface_files::AddSourceHeader(local_id, c.source, c.body), c.text) << c.source;
  }
}

TEST_F(SourceHeaderTest, SplitSourceHeaderFindsSenderAndBody) {
  struct Case {
    const char* text;
    const char* source;
    const char* body;
  } cases[] = {
      {"SET SOURCE = PC1\r\nItem, a", "PC1", "Item, a"},
      {"set Source=PC1\r\n  \r\na\r\nb\r\n  ", "PC1", "a\r\nb"},
      {"SET SOURCE = PC1\r\n\r\n\r\nx\r\n\r\n", "PC1", "\r\nx\r\n"},  // one line end each side
      {"Set source = PC1", "PC1", ""},                                // no line end: no body
      {"SET SOURCE PC1\r\nx=1", "SET SOURCE PC1", "x=1"},             // no "=" on the header line
      {"Item, mentions SET SOURCE = PC1\r\nx", "PC7", "Item, mentions SET SOURCE = PC1\r\nx"},
  };
  // Blanks go before the line ends here: "  \r\na\r\nb\r\n  " could not become "a\r\nb" the other
  // way round.
  for (const Case& c : cases) {
    interface_files::SourcedText split = interface_files::SplitSourceHeader(p.files(), local_id, c.text);
    EXPECT_EQ(split.Source, c.source) << c.text;
    EXPECT_EQ(split.Body, c.body) << c.text;
    // The split is also left in the shared state.
    EXPECT_EQ(p.files().last_split.Body, c.body);
  }
}

TEST(TrimEntryTextTest, DropsOneLineEndEachSideThenBlanks) {
  // The last "\r\n" survives and shields the space after b from the trim.
  EXPECT_EQ(interface_files::TrimEntryText("\r\n  a\r\nb \r\n\r\n"), "a\r\nb \r\n");
  EXPECT_EQ(interface_files::TrimEntryText(" x "), "x");
}

}  // namespace
