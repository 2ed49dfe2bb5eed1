/*
 * Splits lines into keys and values, and compares or builds them under the same rules. The first
 * "=" is the divider throughout, so later ones belong to the value.
 */
#include "databank/line_format.h"

#include <algorithm>
#include <cstdint>

#include "base/text.h"

namespace databank {

std::string_view KeyOfLine(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return text::Trim(line.substr(0, eq));
}

std::string_view ValueOfLine(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return text::Trim(line);
  return text::Trim(line.substr(eq + 1));
}

KeyMatcher::KeyMatcher(std::string_view key)
    : upper_key_(text::Upper(text::Trim(key))),
      can_match_(upper_key_.find('=') == std::string::npos) {}

bool KeyMatcher::Matches(std::string_view line) const {
  if (!can_match_) return false;
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  // Guards the loop below, which indexes the line without checking its end.
  if (line.size() - i < upper_key_.size()) return false;
  for (char k : upper_key_) {
    if (text::UpperChar(line[i++]) != k) return false;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  // Only blanks may stand between the key and "=", so the key "item1" does not match "item12=x".
  return i < line.size() && line[i] == '=';
}

int32_t NumberAfterPrefix(std::string_view key, std::string_view prefix) {
  if (key.size() <= prefix.size() ||
      !text::EqualsIgnoreCase(key.substr(0, prefix.size()), prefix)) {
    return 0;
  }
  std::string_view digits = key.substr(prefix.size());
  // Ten digits fit easily in 64 bits but may exceed INT32_MAX, hence the last test: after the
  // prefix "item", "item12" gives 12, while "item012" and "item3000000000" give 0.
  if (digits.front() == '0' || digits.size() > 10) return 0;
  int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n > INT32_MAX ? 0 : static_cast<int32_t>(n);
}

std::string OneLine(std::string_view s) {
  std::string out(s);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return out;
}

}  // namespace databank
