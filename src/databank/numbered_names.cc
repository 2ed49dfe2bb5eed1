/*
 * Finds a free numbered name by probing upward from 1, and reads the number behind a text's
 * leading letters.
 */
#include "databank/numbered_names.h"

#include "base/leading_number.h"
#include "base/text.h"

namespace databank {

std::string FreeNumberedName(Store& db, std::string_view folder) {
  std::string base(folder);
  if (!text::EndsWith(base, "\\")) base += '\\';
  for (int64_t n = 1;; ++n) {
    std::string candidate = base + std::to_string(n);
    // Nothing is created here, so the name stays free only until someone takes it.
    if (!db.os.Exists(candidate)) return candidate;
  }
}

int32_t NumberAfterLetters(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= 65) ++i;
  return text::LeadingNumber(text.substr(i));
}

}  // namespace databank
