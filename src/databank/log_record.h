// The record that every use log of the system writes, one line each:
//   mm-dd-yyyy hh:mm:ss<fraction>| message
// The fraction is the seconds-since-midnight clock minus its whole part, taken in single precision
// (so it is a multiple of a power of two, such as .5703125), written without a leading zero and
// with at most seven significant digits; a whole second has no fraction at all.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace databank {

std::string FractionText(const platform::Moment& moment);
std::string DateText(const platform::Moment& moment);  // mm-dd-yyyy
std::string TimeText(const platform::Moment& moment);  // hh:mm:ss
// The record without its line end.
std::string FormatLogRecord(const platform::Moment& moment, std::string_view message);

}  // namespace databank
