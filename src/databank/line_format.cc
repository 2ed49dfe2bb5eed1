#include "databank/line_format.h"

#include <algorithm>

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
  if (line.size() - i < upper_key_.size()) return false;
  for (char k : upper_key_) {
    if (text::UpperChar(line[i++]) != k) return false;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  return i < line.size() && line[i] == '=';
}

std::string OneLine(std::string_view s) {
  std::string out(s);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return out;
}

}  // namespace databank
