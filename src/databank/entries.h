// Reading and writing single entries. Set writes in the cheapest safe way: it appends a new key,
// overwrites a value in place when it fits in the old one's room (only the differing bytes), and
// rewrites the file through a swap file only for removals and values that grew.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "databank/store.h"

namespace databank {

// The trimmed value of the first entry with the key; empty when absent. An entry found with an
// empty value is removed.
std::string Query(Store& db, std::string_view name, std::string_view key);
// An empty (or all-blank) value removes the entry.
void Set(Store& db, std::string_view name, std::string_view key, std::string_view value);
void RemoveEntry(Store& db, std::string_view name, std::string_view key);
// Queries prefix1, prefix2, ... up to the first that gives the empty text, and gives its number:
// the results, cache fills and log lines of that many Query calls, for one read of the file
// instead of one per key.
int32_t QueryNumberedUntilEmpty(Store& db, std::string_view name, std::string_view prefix);

// The value of the key as the file holds it now, found without the caches and without a log line:
// for a front end that needs to know where files are, never for the program's own logic, whose
// reads the log and the caches must show.
std::string Peek(Store& db, std::string_view name, std::string_view key);
// Every entry of the databank as the file holds it now, read in one turn (never half of another
// program's write) without the caches and without a log line: the first value of each key, under
// the key in upper case. For a front end that shows a whole databank, where a Query of each key
// would read the file again for every key while a busy writer keeps changing it.
std::map<std::string, std::string> PeekAll(Store& db, std::string_view name);

// Appends one line and its CR LF to a databank file, creating it; gives the channel it used.
int AppendDatabankLine(Store& db, std::string_view path, std::string_view line);

}  // namespace databank
