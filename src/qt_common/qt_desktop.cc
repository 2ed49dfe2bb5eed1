/*
 * Carries out the program's desktop requests with Qt: message boxes, pending events, opening
 * folders and the tray icon. Enumerators are mapped to Qt's on the way in and the pressed button
 * is mapped back; texts pass through Text as UTF-8. One QSystemTrayIcon serves every tray record.
 * A QApplication must exist before the object is made.
 */
#include "qt_common/qt_desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "qt_common/pictures.h"
#include "qt_common/qt_text.h"

namespace ui_qt {
namespace {

QMessageBox::Icon IconOf(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::kInformation:
      return QMessageBox::Information;
    case platform::MessageIcon::kWarning:
      return QMessageBox::Warning;
    case platform::MessageIcon::kQuestion:
      return QMessageBox::Question;
    case platform::MessageIcon::kCritical:
      return QMessageBox::Critical;
    case platform::MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(platform::MessageButtons buttons) {
  switch (buttons) {
    case platform::MessageButtons::kOk:
      return QMessageBox::Ok;
    case platform::MessageButtons::kOkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::MessageButtons::kYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case platform::MessageButtons::kYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Reached only by a value outside the enumerators; the box still gets a button to close it.
  return QMessageBox::Ok;
}

}  // namespace

// The notification area is looked for once, here; one that appears later is not noticed.
QtDesktop::QtDesktop() : tray_available_(QSystemTrayIcon::isSystemTrayAvailable()) {
  // The picture is set before Add can show the icon, and the record's own icon field is not used.
  icon_.setIcon(WindowIcon());
}

platform::MessageAnswer QtDesktop::ShowMessageBox(const platform::MessageBox& box) {
  QMessageBox dialog(IconOf(box.icon), Text(box.title), Text(box.text), ButtonsOf(box.buttons));
  // exec runs an event loop of its own until the box is answered, so timers and other events of
  // the program go on meanwhile.
  switch (dialog.exec()) {
    case QMessageBox::Yes:
      return platform::MessageAnswer::kYes;
    case QMessageBox::No:
      return platform::MessageAnswer::kNo;
    case QMessageBox::Cancel:
      return platform::MessageAnswer::kCancel;
    // Ok, and any result not named above, counts as kOk.
    default:
      return platform::MessageAnswer::kOk;
  }
}

void QtDesktop::ProcessPendingEvents() { QCoreApplication::processEvents(); }

bool QtDesktop::OpenFolder(const std::string& host_path) {
  // fromLocalFile keeps characters such as # and % part of the path, where parsing it as a URL
  // would give them a meaning.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Text(host_path)));
}

void QtDesktop::Add(const platform::TrayIconRecord& record) {
  if (!tray_available_) return;
  // Only the tip is taken from the record; adding again just renews the tooltip of the same icon.
  icon_.setToolTip(Text(record.Tip()));
  icon_.show();
}

// The record is ignored because there is one icon; hiding one that was never shown does nothing.
void QtDesktop::Delete(const platform::TrayIconRecord&) { icon_.hide(); }

}  // namespace ui_qt
