// The icon in the notification area while the window is minimised. The icon is described by the
// 88-byte record the shell takes; a TrayShell shows and removes it (QSystemTrayIcon in the Qt
// window, a record keeper in the headless one). The icon is never changed in place: a new tip is
// shown by removing the icon and adding it again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tray_shell.h"

namespace desktop {

using platform::TrayIconRecord;
using platform::TrayShell;

// What the tray does to the main window.
class TrayHost {
 public:
  virtual ~TrayHost() = default;
  virtual void HideWindow() = 0;
  // Normal state, shown, with the focus.
  virtual void RestoreWindow() = 0;
};

struct Tray {
  TrayIconRecord record;
  std::string TrayCaption;
  std::string TrayStatus;
  bool WindowShown = true;
};

inline constexpr int kLeftButtonUp = 514;

void TrayInit(Tray& tray, std::string_view caption, uint32_t window = 0, uint32_t icon = 0);
void MinimizeToTray(Tray& tray, TrayShell& shell, TrayHost& host);
void TrayMouseMessage(Tray& tray, TrayShell& shell, TrayHost& host, float x);
void RemoveTrayIcon(Tray& tray, TrayShell& shell);
void SetTrayStatus(Tray& tray, TrayShell& shell, std::string_view status);

}  // namespace desktop
