#include "base/case_folding.h"

#include <locale.h>
#include <wctype.h>

namespace text {
namespace {

// Bytes outside a valid sequence map above the last code point, one value each.
constexpr char32_t kStrayByte = 0x110000;

// The C library's Unicode tables, whatever locale the program runs in; none when the system has
// no UTF-8 locale, and then only ASCII letters fold.
locale_t Utf8Locale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char32_t Lower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  locale_t locale = Utf8Locale();
  if (locale == static_cast<locale_t>(nullptr) || c >= kStrayByte) return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

// The code point at `at` and its length in bytes; a stray byte for an invalid sequence (a bad
// lead or continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
std::pair<char32_t, size_t> Decode(std::string_view s, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead >= 0xF5 || at + length > s.size()) return {kStrayByte + lead, 1};
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {kStrayByte + lead, 1};
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kStrayByte + lead, 1};
  return {c, length};
}

}  // namespace

std::u32string CaseFolded(std::string_view utf8) {
  std::u32string folded;
  folded.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    auto [c, length] = Decode(utf8, at);
    folded += Lower(c);
    at += length;
  }
  return folded;
}

}  // namespace text
