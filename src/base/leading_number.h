// Reading the number at the front of a text, the way the system reads numbers out of keys and
// values: blanks and tabs before it are skipped, then an optional sign and decimal digits are read
// up to the first other character. A text that begins with no number reads as 0; a number beyond
// the 32-bit range reads as the nearest end of the range rather than wrapping around.
#pragma once

#include <cstdint>
#include <string_view>

namespace text {

int32_t LeadingNumber(std::string_view s);

}  // namespace text
