/*
 * Finds a file's category by looking up the upper-cased extension of its name in a fixed table;
 * whatever is not found there is "Other".
 */
#include "sharing/categories.h"

#include <array>
#include <utility>

#include "base/text.h"

namespace sharing {
namespace {

// Shorter lists leave empty views at the end of the array.
struct Kind {
  std::string_view caption;
  std::array<std::string_view, 12> extensions;
};

// Extensions stand in upper case, as they are compared with an upper-cased name. The captions
// match those in kCategories.
constexpr Kind kKinds[] = {
    {"MP3", {"MP3"}},
    {"Audio", {"WAV", "OGG", "OGA", "FLAC", "M4A", "AAC", "WMA", "OPUS", "AIFF", "MID", "MIDI"}},
    {"Module", {"MOD", "XM", "S3M", "IT"}},
    {"Picture", {"JPG", "JPEG", "PNG", "GIF", "BMP", "PPM", "WEBP", "TIF", "TIFF", "SVG", "HEIC"}},
    {"Movie", {"MP4", "MOV", "AVI", "MKV", "WEBM", "MPG", "MPEG", "WMV", "M4V", "OGV"}},
    {"Documentation", {"PDF", "DOC", "DOCX", "ODT", "RTF", "HTML", "HTM", "EPUB", "PS"}},
    {"Text", {"TXT", "MD", "CSV", "LOG", "NFO"}},
    {"Software", {"EXE", "MSI", "DEB", "RPM", "APPIMAGE", "SH", "BAT", "COM", "JAR", "APK"}},
};

}  // namespace

std::string_view CategoryOfFileName(std::string_view name) {
  size_t dot = name.find_last_of('.');
  size_t slash = name.find_last_of("\\/");
  // A dot before the last separator belongs to a folder: "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "Other";
  }
  std::string extension = text::Upper(name.substr(dot + 1));
  for (const Kind& kind : kKinds) {
    for (std::string_view known : kind.extensions) {
      // A name ending in a dot has an empty extension; without the first test "notes." would match
      // the unused places of the MP3 list.
      if (!known.empty() && known == extension) return kind.caption;
    }
  }
  return "Other";
}

}  // namespace sharing
