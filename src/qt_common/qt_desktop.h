// The desktop under the Qt window: message boxes are QMessageBoxes, letting events run is
// QCoreApplication::processEvents, and the tray icon is a QSystemTrayIcon. On a desktop without a
// notification area there is no icon, and the window stays in the task bar when minimised.
#pragma once

#include <QSystemTrayIcon>
#include <functional>

#include "platform/tray_shell.h"
#include "platform/desktop.h"

namespace ui_qt {

class QtDesktop final : public platform::Desktop, public platform::TrayShell {
 public:
  QtDesktop();

  platform::MessageAnswer ShowMessageBox(const platform::MessageBox& box) override;
  void ProcessPendingEvents() override;
  bool OpenFolder(const std::string& host_path) override;

  void Add(const platform::TrayIconRecord& record) override;
  void Delete(const platform::TrayIconRecord& record) override;
  bool tray_available() const { return tray_available_; }
  bool icon_shown() const { return icon_.isVisible(); }
  QSystemTrayIcon& icon() { return icon_; }

 private:
  QSystemTrayIcon icon_;
  bool tray_available_;
};

}  // namespace ui_qt
