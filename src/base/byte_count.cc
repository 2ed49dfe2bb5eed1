/*
 * Accepts one to 18 digits; even 18 nines fit int64_t, so stoll cannot throw.
 */
#include "base/byte_count.h"

#include <string>

namespace text {

std::optional<int64_t> ByteCount(std::string_view text) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(std::string(text));
}

}  // namespace text
