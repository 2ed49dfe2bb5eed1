// A count of bytes (or of anything) as a message or a record carries it: decimal digits only, and
// far from overflowing. Anything else counts nothing, so a damaged text is told from a zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace text {

std::optional<int64_t> ByteCount(std::string_view text);

}  // namespace text
