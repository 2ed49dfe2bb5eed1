/*
 * Turns the record of a tray icon into its 88 bytes and reads the tip text back out of it.
 */
#include "platform/tray_shell.h"

#include <cstring>

namespace platform {

std::string TrayIconRecord::Tip() const {
  // A tip without a NUL ends at the array's 64 bytes.
  return std::string(tip.data(), strnlen(tip.data(), tip.size()));
}

std::array<uint8_t, 88> TrayIconRecord::Bytes() const {
  std::array<uint8_t, 88> bytes{};
  uint32_t fields[] = {size, window, icon_id, flags, callback_message, icon};
  // Shifting makes the order independent of the host: icon_id 1 becomes 1, 0, 0, 0 at bytes 8 to
  // 11.
  for (size_t f = 0; f < 6; ++f) {
    for (size_t b = 0; b < 4; ++b) bytes[f * 4 + b] = static_cast<uint8_t>(fields[f] >> (8 * b));
  }
  std::memcpy(bytes.data() + 24, tip.data(), tip.size());
  return bytes;
}

}  // namespace platform
