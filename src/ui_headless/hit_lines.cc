/*
 * Writes one search hit as a single line of output, either as five TAB-separated fields or as a
 * JSON object. Both forms share one way of writing the day; the plain one blanks separators inside
 * a field, while the JSON one escapes them.
 */
#include "ui_headless/hit_lines.h"

#include <cstdio>

#include "base/text.h"

namespace ui_headless {
namespace {

std::string Day(const dates::DateTime& date) {
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.year, date.month, date.day);
  return day;
}

std::string Field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string Hex(unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
  return escaped;
}

std::string Quoted(const std::string& text) {
  bool utf8 = text::IsValidUtf8(text);
  std::string quoted = "\"";
  for (char c : text) {
    // Where char is signed, the byte 0xE9 would be a negative number and pass as below 0x20; the
    // cast makes it 233.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += {'\\', c};
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8)) {
      quoted += Hex(byte);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string HitLine(const window::ResultRow& hit) {
  // A hit without a date still gets its last TAB, so the number of columns stays five.
  return Field(hit.Source) + "\t" + Field(hit.URL) + "\t" + Field(hit.Description) + "\t" +
         std::to_string(hit.Size) + "\t" + (hit.Modified ? Day(*hit.Modified) : std::string{});
}

std::string HitJson(const window::ResultRow& hit) {
  return "{\"node\":" + Quoted(hit.Source) + ",\"url\":" + Quoted(hit.URL) +
         ",\"description\":" + Quoted(hit.Description) + ",\"size\":" + std::to_string(hit.Size) +
         ",\"modified\":" + (hit.Modified ? Quoted(Day(*hit.Modified)) : std::string("null")) + "}";
}

}  // namespace ui_headless
