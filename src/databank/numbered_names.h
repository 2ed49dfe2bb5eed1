// Numbered names: a free file name in a folder, and the number after a text's leading letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "databank/store.h"

namespace databank {

// The folder, a backslash and the smallest number from 1 that names nothing there yet.
std::string FreeNumberedName(Store& db, std::string_view folder);
// Skips every character whose code is 65 ("A") or more, then reads the number that follows:
// Item12 gives 12, X-3 gives -3, ABC gives 0.
int32_t NumberAfterLetters(std::string_view text);

}  // namespace databank
