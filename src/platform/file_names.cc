/*
 * Judges whether a text can stand as one file name, and says why not. UnfitFileName runs its
 * checks in order and returns the first reason that applies; Utf8Sequence steps it through the
 * text one character at a time, and IsDeviceName looks at the part before the first dot. LastName
 * only cuts a path and checks nothing, so its result may be empty or unfit.
 */
#include "platform/file_names.h"

#include <array>

#include "base/text.h"

namespace platform {
namespace {

// The length of the UTF-8 sequence that starts the text, or 0 when it starts with none (an
// overlong form, a surrogate, a code point beyond U+10FFFF or a cut sequence included). A C1
// control character (U+0080 to U+009F) counts as none either: a terminal obeys it.
size_t Utf8Sequence(std::string_view s) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  size_t length = lead < 0x80             ? 1
                  : (lead & 0xE0) == 0xC0 ? 2
                  : (lead & 0xF0) == 0xE0 ? 3
                  : (lead & 0xF8) == 0xF0 ? 4
                                          : 0;
  // This comes before the loop so that byte(i) never reads past the end of a cut sequence.
  if (length == 0 || length > s.size()) return 0;
  // The mask keeps the lead byte's payload bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
  uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length: C0 AF decodes to 0x2F, below 0x80, so it is overlong.
  static constexpr std::array<uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F)) return 0;
  return length;
}

bool IsDeviceName(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  base = text::Trim(base);
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (text::EqualsIgnoreCase(base, device)) return true;
  }
  // The size test guards base[3]; COM0 and COM10 are not devices here.
  if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
  return text::EqualsIgnoreCase(base.substr(0, 3), "COM") ||
         text::EqualsIgnoreCase(base.substr(0, 3), "LPT");
}

}  // namespace

std::string_view LastName(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string UnfitFileName(std::string_view name) {
  if (name.empty()) return "it names no file";
  if (name == "." || name == "..") return "it names a folder, not a file";
  if (name.size() > kLongestFileName) {
    return "its name is longer than " + std::to_string(kLongestFileName) + " bytes";
  }
  for (std::string_view rest = name; !rest.empty();) {
    unsigned char c = static_cast<unsigned char>(rest[0]);
    if (c < 0x20 || c == 0x7F) return "its name holds control characters";
    size_t length = Utf8Sequence(rest);
    if (length == 0) {
      // Utf8Sequence gives 0 for C1 controls as well, so C2 85 is told apart here from broken
      // bytes.
      return c == 0xC2 && rest.size() > 1 && static_cast<unsigned char>(rest[1]) >= 0x80 &&
                     static_cast<unsigned char>(rest[1]) <= 0x9F
                 ? "its name holds control characters"
                 : "its name is not UTF-8 text";
    }
    rest.remove_prefix(length);
  }
  if (name.find_first_of("\\/") != std::string_view::npos) return "it is a path, not one name";
  if (name.find_first_of("<>:\"|?*") != std::string_view::npos) {
    return "its name holds one of < > : \" | ? *, which no Windows name holds";
  }
  if (name.back() == '.' || name.back() == ' ') return "its name ends with a dot or a blank";
  if (IsDeviceName(name)) return "its name is a device's on Windows";
  return {};
}

}  // namespace platform
