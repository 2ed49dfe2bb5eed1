// Text rules shared by every module. Texts are bytes in the system's ANSI code page and are never
// transcoded; "trimming" removes only the blank (0x20), and letter case is folded for ASCII letters
// only, so bytes above 127 always compare exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

std::string_view Trim(std::string_view s);
std::string Upper(std::string_view s);
inline char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Whether `needle` occurs in `haystack`, letter case ignored for all of Unicode (case_folding.h).
// An empty needle occurs everywhere.
bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle);
bool EndsWith(std::string_view s, std::string_view tail);
bool StartsWith(std::string_view s, std::string_view head);
// The parts between the separators; an empty text is one empty part.
std::vector<std::string> Split(std::string_view s, char separator);
// The parts with the separator between them: the reverse of Split.
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
// "1 file", "3 files".
std::string CountOf(size_t count, std::string_view thing);
// Whether the bytes are well-formed UTF-8: no stray continuation byte, no sequence cut short,
// no overlong form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s);
// The length of the well-formed UTF-8 sequence that starts at `at` (1 to 4), by the same rules;
// 0 when the byte there starts none.
size_t Utf8SequenceLength(std::string_view s, size_t at);
// Whether one well-formed UTF-8 sequence is a control character: C0 (below U+0020), DEL, or C1
// (U+0080-U+009F).
bool IsControlCharacter(std::string_view sequence);
// The text with every byte outside printable ASCII written as \xHH, for messages that name
// what could not be used as it is.
std::string Printable(std::string_view s);

}  // namespace text
