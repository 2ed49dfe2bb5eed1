// Letters compared without regard to case across all of Unicode, as a user expects of a search:
// "überblick" finds "Überblick.pdf", "ΣΟΦΙΑ" finds "σοφια". Text is UTF-8; a byte that is not
// part of a valid sequence stands for itself, and never equals a letter.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The text's code points, each in its lower case (simple case mapping).
std::u32string CaseFolded(std::string_view utf8);

}  // namespace text
