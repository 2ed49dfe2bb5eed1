// What a terminal is shown of a text another computer wrote: no byte of it reaches the terminal as
// a control, and what was hidden in it can be read from what is shown.
#include "base/terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalTextTest, ControlsAndBytesThatAreNotUtf8AreShownAsHex) {
  struct Case {
    std::string text;
    const char* shown;
  } cases[] = {
      {"C:\\Music\\caf\xC3\xA9 \xE6\x9D\xB1 \xF0\x9F\x8E\xB5.mp3",
       "C:\\Music\\caf\xC3\xA9 \xE6\x9D\xB1 \xF0\x9F\x8E\xB5.mp3"},
      {"\x1B[31mred\x1B[0m \x1B[2J", "\\x1B[31mred\\x1B[0m \\x1B[2J"},
      {"\x1B]0;owned\x07 \x1B]8;;http://x/\x1B\\link",
       "\\x1B]0;owned\\x07 \\x1B]8;;http://x/\\x1B\\link"},
      {"ding\x07 del\x7F nul" + std::string(1, '\0') + "!", "ding\\x07 del\\x7F nul\\x00!"},
      {"tab\there\r\nnext", "tab\\x09here\\x0D\\x0Anext"},
      // C1 as UTF-8 writes it (CSI, NEL, the last one), and the first character past it.
      {"\xC2\x9B"
       "31m \xC2\x85 \xC2\x9F \xC2\xA0",
       "\\xC2\\x9B31m \\xC2\\x85 \\xC2\\x9F \xC2\xA0"},
      // A bare C1 byte, Latin-1, a cut sequence, an overlong slash, a surrogate, past U+10FFFF.
      {"\x9B"
       "31m caf\xE9 \xE6\x9D",
       "\\x9B31m caf\\xE9 \\xE6\\x9D"},
      {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
      // A valid character right after a broken one is kept.
      {"\xE6\xC3\xA9", "\\xE6\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::TerminalText(c.text), c.shown) << c.shown;
}

}  // namespace
