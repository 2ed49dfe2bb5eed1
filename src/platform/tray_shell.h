// The icon in the notification area as the shell takes it: an 88-byte record, shown and removed by
// a TrayShell (QSystemTrayIcon in a Qt window, a record keeper in a headless one).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct TrayIconRecord {
  uint32_t size = 88;
  uint32_t window = 0;
  uint32_t icon_id = 1;
  uint32_t flags = 7;               // message, icon and tip
  uint32_t callback_message = 512;  // mouse move
  uint32_t icon = 0;
  std::array<char, 64> tip{};  // the text, a NUL, then blanks

  // The tip text: up to its NUL.
  std::string Tip() const;
  // The record as the shell takes it: six little-endian 32-bit fields and the tip.
  std::array<uint8_t, 88> Bytes() const;
};

class TrayShell {
 public:
  virtual ~TrayShell() = default;
  virtual void Add(const TrayIconRecord& record) = 0;
  virtual void Delete(const TrayIconRecord& record) = 0;
};

}  // namespace platform
