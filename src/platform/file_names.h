// What one name in a folder may be. Paths here are Windows texts, whoever wrote them, so a name
// that a Windows computer could not hold is no name here either; and a name that comes from
// another computer is hostile until it is found to be one plain name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Room left beside the longest name a folder holds (255 bytes) for what a file is called while
// it arrives (".<transfer number>.part").
inline constexpr size_t kLongestFileName = 240;

// The last name of a path: what follows its last "\" or "/" (the whole text when it holds none).
std::string_view LastName(std::string_view path);

// Why the text cannot be the name of a file of its own in a folder; empty when it can. Refused:
// nothing, "." and "..", a "\" or "/", control characters, bytes that are no UTF-8, the
// characters < > : " | ? *, a closing dot or blank (Windows drops them), the device names (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any extension) and more than kLongestFileName
// bytes.
std::string UnfitFileName(std::string_view name);

}  // namespace platform
