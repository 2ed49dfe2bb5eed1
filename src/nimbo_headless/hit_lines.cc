#include "nimbo_headless/hit_lines.h"

#include <cstdio>

#include "base/terminal_text.h"
#include "base/text.h"

namespace ui_headless {
namespace {

std::string Day(const dates::DateTime& date) {
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.year, date.month, date.day);
  return day;
}

std::string Hex(int code) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
  return escaped;
}

// A JSON string that gives back each byte of `text`. Control characters are \u-escaped, C1 and
// DEL too, so that the line stays harmless on a terminal; a byte that is not part of well-formed
// UTF-8 becomes the lone surrogate U+DC80-U+DCFF of its value, as Python's "surrogateescape"
// writes an undecodable byte of a file name: Python's json reads it back, and a program it starts
// with that string as an argument is given the byte itself.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (size_t at = 0; at < text.size();) {
    size_t length = text::Utf8SequenceLength(text, at);
    std::string_view sequence = std::string_view(text).substr(at, length == 0 ? 1 : length);
    auto byte = static_cast<unsigned char>(sequence[0]);
    if (length == 0) {
      quoted += Hex(0xDC00 + byte);
    } else if (sequence == "\"" || sequence == "\\") {
      quoted += {'\\', sequence[0]};
    } else if (sequence == "\n") {
      quoted += "\\n";
    } else if (sequence == "\r") {
      quoted += "\\r";
    } else if (sequence == "\t") {
      quoted += "\\t";
    } else if (text::IsControlCharacter(sequence)) {
      quoted += Hex(length == 1 ? byte : static_cast<unsigned char>(sequence[1]));
    } else {
      quoted += sequence;
    }
    at += sequence.size();
  }
  return quoted + "\"";
}

}  // namespace

std::string HitLine(const window::ResultRow& hit) {
  return text::TerminalText(hit.Source) + "\t" + text::TerminalText(hit.URL) + "\t" +
         text::TerminalText(hit.Description) + "\t" + std::to_string(hit.Size) + "\t" +
         (hit.Modified ? Day(*hit.Modified) : std::string{});
}

std::string HitJson(const window::ResultRow& hit) {
  return "{\"node\":" + Quoted(hit.Source) + ",\"url\":" + Quoted(hit.URL) +
         ",\"description\":" + Quoted(hit.Description) + ",\"size\":" + std::to_string(hit.Size) +
         ",\"modified\":" + (hit.Modified ? Quoted(Day(*hit.Modified)) : std::string("null")) + "}";
}

}  // namespace ui_headless
