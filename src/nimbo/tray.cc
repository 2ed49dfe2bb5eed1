/*
 * Hides the window behind a tray icon and brings it back, sharing one record that TrayInit must
 * fill first. WindowShown decides whether a new status reaches the shell at once.
 */
#include "nimbo/tray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace desktop {
namespace {

// Cuts longer text to leave room for the closing NUL; spaces fill the field beyond it.
void SetTip(TrayIconRecord& record, std::string_view text) {
  record.tip.fill(' ');
  size_t length = std::min(text.size(), record.tip.size() - 1);
  std::memcpy(record.tip.data(), text.data(), length);
  record.tip[length] = '\0';
}

}  // namespace

void TrayInit(Tray& tray, std::string_view caption, uint32_t window, uint32_t icon) {
  tray.record = TrayIconRecord{};
  tray.record.window = window;
  tray.record.icon = icon;
  SetTip(tray.record, caption);
  tray.TrayCaption = caption;
}

void MinimizeToTray(Tray& tray, TrayShell& shell, TrayHost& host) {
  shell.Add(tray.record);
  host.HideWindow();
  tray.WindowShown = false;
}

void TrayMouseMessage(Tray& tray, TrayShell& shell, TrayHost& host, float x) {
  // The message number comes as a float: 513.7 rounds to 514 and passes, 513.4 does not.
  if (std::lround(x) != kLeftButtonUp) return;
  tray.WindowShown = true;
  shell.Delete(tray.record);
  host.RestoreWindow();
}

void RemoveTrayIcon(Tray& tray, TrayShell& shell) {
  tray.WindowShown = true;
  shell.Delete(tray.record);
}

void SetTrayStatus(Tray& tray, TrayShell& shell, std::string_view status) {
  if (status == tray.TrayStatus) return;
  if (!tray.WindowShown) shell.Delete(tray.record);
  // Set while the window is shown too, so that the next MinimizeToTray adds the icon with this
  // tip.
  SetTip(tray.record, std::string(status) + " -- " + tray.TrayCaption);
  tray.TrayStatus = status;
  if (!tray.WindowShown) shell.Add(tray.record);
}

}  // namespace desktop
