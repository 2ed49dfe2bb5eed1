// Serial lists: the entries prefix1, prefix2, ... of one databank, numbered without gaps. The list
// ends before the first number whose entry is absent or empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "databank/store.h"

namespace databank {

int32_t NextSerial(Store& db, std::string_view name, std::string_view prefix);
void AppendSerial(Store& db, std::string_view name, std::string_view prefix,
                  std::string_view value);
// Writes prefix<number> directly as a new last line (no cache, no in-place overwrite).
void SimpleAddSerial(Store& db, std::string_view name, std::string_view prefix,
                     std::string_view value, int32_t number);
// The key of the last entry holding the value whose key contains the prefix; empty when none.
std::string FindSerial(Store& db, std::string_view name, std::string_view prefix,
                       std::string_view value);
int32_t FindSerialNumber(Store& db, std::string_view name, std::string_view prefix,
                         std::string_view value);
// Removes one item and moves the last item into its place, so the list keeps no gap.
void RemoveSerial(Store& db, std::string_view name, std::string_view prefix,
                  std::string_view value);
void RemoveSerialNumber(Store& db, std::string_view name, std::string_view prefix, int32_t number);
// Rewrites the databank without every entry whose key contains the pattern.
void RemoveAllSerials(Store& db, std::string_view name, std::string_view pattern);

}  // namespace databank
