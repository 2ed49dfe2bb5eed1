// Reading the number at the front of a text, the way the system reads numbers out of keys and
// values: blanks and tabs before it are skipped, then an optional sign and decimal digits are read
// up to the first other character. A text that begins with no number reads as 0; a number beyond
// the 32-bit range reads as the nearest end of the range rather than wrapping around.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

int32_t LeadingNumber(std::string_view s);

// The same for a decimal number with an optional fraction and exponent ("250.5", "1E3").
double LeadingDecimal(std::string_view s);

// A number as the system prints numbers: a blank where a positive sign would stand, at most 15
// significant digits, no leading zero before the point (" 1000", "-3", " 250.5", " .5").
std::string NumberText(double value);

}  // namespace text
