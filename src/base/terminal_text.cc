#include "base/terminal_text.h"

#include "base/text.h"

namespace text {

std::string TerminalText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t at = 0; at < s.size();) {
    size_t length = Utf8SequenceLength(s, at);
    std::string_view sequence = s.substr(at, length == 0 ? 1 : length);
    // Every byte of a control or of a broken sequence lies outside printable ASCII: Printable
    // writes each one as \xHH.
    if (length == 0 || IsControlCharacter(sequence)) {
      out += Printable(sequence);
    } else {
      out += sequence;
    }
    at += sequence.size();
  }
  return out;
}

}  // namespace text
