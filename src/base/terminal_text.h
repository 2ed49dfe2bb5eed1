// A text that another computer may have written, as a terminal is given it: nothing in it can move
// the cursor, retitle the window, ring the bell, break the line or be taken for the start of an
// escape sequence, and every byte it holds can still be told from the shown form.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Each byte of a control character (C0 with TAB and line breaks, DEL, and C1 U+0080-U+009F as
// UTF-8 writes it) and each byte that is not part of well-formed UTF-8 becomes \xHH (upper-case
// hex): "\x1B]0;x\x07", "caf\xE9", "\xC2\x9B". Printable UTF-8 and backslashes stay as they are,
// so a URL that holds nothing hostile reads as it is and can be given back to orv get.
std::string TerminalText(std::string_view s);

}  // namespace text
