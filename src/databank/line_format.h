// One line of a databank: an entry when it holds "=", its key before the first "=" and its value
// after it, each with the blanks around it removed (tabs stay).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace databank {

std::string_view KeyOfLine(std::string_view line);    // empty when the line holds no "="
std::string_view ValueOfLine(std::string_view line);  // the whole line, trimmed, without "="

// Tells the lines whose key equals a given key, compared trimmed and letter case ignored. Every
// read of a databank runs it on each line, so it compares in place without splitting the line.
class KeyMatcher {
 public:
  explicit KeyMatcher(std::string_view key);
  bool Matches(std::string_view line) const;

 private:
  std::string upper_key_;  // trimmed
  bool can_match_;         // a key holding "=" matches no line, whose key ends at its first "="
};

// The number n when the key is the prefix (letter case ignored) followed by n in decimal digits
// without a leading zero, as a serial list numbers its keys; 0 otherwise.
int32_t NumberAfterPrefix(std::string_view key, std::string_view prefix);

// A line break inside a key or value would split an entry into two lines, the second of which
// could pose as any other key; the format has no escape, so each CR or LF becomes a blank.
std::string OneLine(std::string_view s);

}  // namespace databank
