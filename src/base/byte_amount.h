// Amounts of bytes as a person reads them: "512 B", "1.5 KB", "20.0 MB", "1.1 GB"; and exactly,
// with the thousands grouped: "8,044 bytes".
#pragma once

#include <cstdint>
#include <string>

namespace text {

std::string AmountText(double bytes);
std::string ExactBytes(int64_t bytes);
// The number with its thousands grouped: "9,449,529".
std::string GroupedNumber(int64_t number);

}  // namespace text
