/*
 * Scans numbers by hand, so that the accepted syntax is fixed here, and formats them back to text.
 * The integer reader clamps while it accumulates; the decimal reader only marks out the number's
 * extent and leaves the conversion to strtod.
 */
#include "base/leading_number.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace text {

int32_t LeadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  // This is 2147483648, the magnitude of the lowest int32_t. Clamping after each digit keeps the
  // next multiplication by ten far inside int64_t, however long the text is.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    magnitude = std::min<int64_t>(magnitude * 10 + (s[i] - '0'), kLimit);
  }
  if (negative) return static_cast<int32_t>(-magnitude);
  return static_cast<int32_t>(std::min<int64_t>(magnitude, kLimit - 1));
}

double LeadingDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  size_t start = i;
  auto digits = [&] {
    size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > from;
  };
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool whole = digits();
  bool fraction = false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    fraction = digits();
  }
  if (!whole && !fraction) return 0;
  size_t mantissa_end = i;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    // An exponent without digits is not part of the number: "12E+" reads as 12.
    if (!digits()) i = mantissa_end;
  }
  std::string number(s.substr(start, i - start));
  for (char& c : number) {
    // strtod knows no D exponent, so "1D3" is handed over as "1E3".
    if (c == 'D' || c == 'd') c = 'E';
  }
  return std::strtod(number.c_str(), nullptr);
}

std::string NumberText(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", value < 0 ? -value : value);
  std::string digits = buffer;
  // "0.5" becomes ".5", while a lone "0" stays.
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  return (value < 0 ? "-" : " ") + digits;
}

}  // namespace text
