/*
 * Formats byte amounts either scaled to a unit with one decimal, or exact with commas.
 */
#include "base/byte_amount.h"

#include <cstdio>

namespace text {

std::string AmountText(double bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%.0f B", bytes);
  } else if (bytes < 1024.0 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024);
  } else if (bytes < 1024.0 * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1f GB", bytes / (1024.0 * 1024 * 1024));
  }
  return text;
}

std::string GroupedNumber(int64_t number) {
  std::string digits = std::to_string(number);
  std::string grouped;
  size_t first = number < 0 ? 1 : 0;  // the minus sign stands apart
  for (size_t i = 0; i < digits.size(); ++i) {
    size_t left = digits.size() - i;
    // A comma goes in wherever a multiple of three digits is left, but not before the first digit:
    // "-123456" has six left right after the minus sign and still becomes "-123,456".
    if (i > first && left % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string ExactBytes(int64_t bytes) {
  return GroupedNumber(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace text
