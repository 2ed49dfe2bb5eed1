#include "databank/log_record.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace databank {

std::string FractionText(const platform::Moment& moment) {
  float t = static_cast<float>(moment.SecondsSinceMidnight());
  float f = t - std::floor(t);
  if (f == 0.0f) return {};
  // Seven significant digits, written out in full rather than with an exponent.
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.6e", static_cast<double>(f));
  std::string digits{scientific[0]};
  digits.append(scientific + 2, 6);
  int exponent = std::atoi(scientific + 9);
  std::string out = "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  while (out.back() == '0') out.pop_back();
  return out;
}

std::string DateText(const platform::Moment& m) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", m.month, m.day, m.year);
  return buffer;
}

std::string TimeText(const platform::Moment& m) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", m.hour, m.minute, m.second);
  return buffer;
}

std::string FormatLogRecord(const platform::Moment& moment, std::string_view message) {
  // A busy program writes many records within one moment of the clock: its text is made once.
  thread_local platform::Moment last_moment;
  thread_local std::string last_stamp;
  if (last_stamp.empty() || !(moment == last_moment)) {
    last_stamp = DateText(moment) + ' ' + TimeText(moment) + FractionText(moment) + "| ";
    last_moment = moment;
  }
  std::string record;
  record.reserve(last_stamp.size() + message.size() + 2);
  record += last_stamp;
  record += message;
  return record;
}

}  // namespace databank
