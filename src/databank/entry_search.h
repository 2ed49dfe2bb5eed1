// Plain searches of a databank: by value, by line number, and the number of lines. Line numbers
// count every line from 1, lines without "=" and blank lines included.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "databank/store.h"
#include "platform/folder_lock.h"

namespace databank {

// The key of the last line that `matches` (empty when none), read in a turn shared with other
// readers, and the channel the read took (0 when there is no file).
struct KeyFound {
  platform::FolderLock turn;  // held on until the caller has told the log what was found
  std::string key{};
  int channel = 0;
};
KeyFound LastKeyWhere(Store& db, std::string_view name,
                      const std::function<bool(std::string_view line)>& matches);
// The key of the last entry whose value holds the text (letter case ignored); empty when none.
std::string FindEntry(Store& db, std::string_view name, std::string_view text);
// The entry on that line; the empty entry when the line holds no "=" or does not exist.
DatabankEntry QueryByLineNumber(Store& db, std::string_view name, int32_t number);
// The number of lines, a last empty line not counted.
int32_t LineCount(Store& db, std::string_view name);

}  // namespace databank
