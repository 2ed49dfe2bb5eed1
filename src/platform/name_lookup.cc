/*
 * Compares every entry of a listing with a name and keeps the bytewise smallest match.
 */
#include "platform/name_lookup.h"

#include "base/text.h"

namespace platform {

std::optional<std::string> EntryIgnoringCase(DIR* listing, std::string_view name) {
  std::optional<std::string> found;
  while (dirent* entry = readdir(listing)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    // With "Log" and "LOG" both present "LOG" wins, since 'O' sorts before 'o'.
    if (text::EqualsIgnoreCase(candidate, name) && (!found || candidate < *found)) {
      found = std::string(candidate);
    }
  }
  return found;
}

}  // namespace platform
