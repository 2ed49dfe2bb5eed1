/*
 * Escapes and restores the two characters that matter to comma-separated fields.
 */
#include "nimbo/item_fields.h"

namespace window {

std::string EscapeItemField(std::string_view field) {
  std::string out;
  for (char c : field) {
    // Escaping the percent sign keeps a literal "%2C" intact: it travels as "%252C" and comes back
    // as "%2C".
    if (c == '%') {
      out += "%25";
    } else if (c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeItemField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    std::string_view code = field.substr(i, 3);
    if (code == "%2C" || code == "%2c") {
      out += ',';
      i += 2;
    } else if (code == "%25") {
      out += '%';
      i += 2;
    } else {
      // Other percent sequences, and ones cut short at the end, pass through unchanged.
      out += field[i];
    }
  }
  return out;
}

}  // namespace window
