/*
 * Byte-level text helpers that the other modules build on. Case is folded byte by byte, except
 * that a search involving non-ASCII text goes through CaseFolded. Utf8SequenceLength is the one
 * place that decides what well-formed UTF-8 is, and IsValidUtf8 walks a text by the lengths it
 * returns.
 */
#include "base/text.h"

#include <algorithm>

#include "base/case_folding.h"

namespace text {

// Strips blanks only, not tabs or line breaks. The result is a view into the caller's text and
// must not outlive it.
std::string_view Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(' ');
  return s.substr(begin, end - begin + 1);
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle) {
  auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
  };
  // One non-ASCII byte on either side sends both texts through code point folding, since bytewise
  // folding cannot pair letters such as "ü" and "Ü".
  if (!ascii(needle) || !ascii(haystack)) {
    return CaseFolded(haystack).find(CaseFolded(needle)) != std::u32string::npos;
  }
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char x, char y) { return UpperChar(x) == UpperChar(y); });
  // An empty needle is found even in an empty haystack, where begin and end coincide and the first
  // test alone would say no.
  return it != haystack.end() || needle.empty();
}

bool EndsWith(std::string_view s, std::string_view tail) {
  // The size test comes first because the subtraction would wrap around for a tail longer than the
  // text.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool StartsWith(std::string_view s, std::string_view head) {
  return s.substr(0, head.size()) == head;
}

// Gives one part more than there are separators: "a,,b" yields "a", "" and "b", and an empty text
// yields one empty part.
std::vector<std::string> Split(std::string_view s, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = s.find(separator, start)) != std::string_view::npos; start = at + 1) {
    parts.emplace_back(s.substr(start, at - start));
  }
  parts.emplace_back(s.substr(start));
  return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (const std::string& part : parts) {
    // Compares addresses, not contents, so a later part equal to the first still gets its
    // separator.
    if (&part != &parts.front()) joined += separator;
    joined += part;
  }
  return joined;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0, length; i < s.size(); i += length) {
    length = Utf8SequenceLength(s, i);
    if (length == 0) return false;
  }
  return true;
}

// Returns 0 when no well-formed sequence starts at `at`, which must lie inside the text. A caller
// that goes on after a 0 has to choose its own step, or it would never advance.
size_t Utf8SequenceLength(std::string_view s, size_t at) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || at + length > s.size()) return 0;
  // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t k = at + 2; k < at + length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Expects a single sequence; a lone byte from 0x80 up is not counted as a control.
bool IsControlCharacter(std::string_view sequence) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(sequence[k]); };
  if (sequence.size() == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
  return sequence.size() == 2 && byte(0) == 0xC2 && byte(1) < 0xA0;
}

std::string Printable(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      // The high four bits pick the first digit and the low four the second, so byte 0x1B becomes
      // \x1B.
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return out;
}

std::string CountOf(size_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

}  // namespace text
