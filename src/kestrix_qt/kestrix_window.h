// The Kestrix window in Qt 6 Widgets: its pages (the Organizer, the transfers and the messages)
// under a "New" menu that opens each, the look at the transfers every little while, and the
// desktop notifications of what the look found. No behaviour lives here; the pages and this window
// draw the model and forward events to it.
#pragma once

#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>

#include "kestrix/kestrix.h"
#include "kestrix_qt/messages_page.h"
#include "kestrix_qt/organizer_page.h"
#include "kestrix_qt/transfers_page.h"
#include "qt_common/qt_desktop.h"

namespace kestrix_qt {

class KestrixWindow : public QMainWindow {
  Q_OBJECT

 public:
  KestrixWindow(kestrix::Kestrix& kestrix, ui_qt::QtDesktop& desktop);
  // Registers Kestrix and starts the looks at the transfers.
  void Start();
  void Sync();
  OrganizerPage& organizer() { return *organizer_; }
  QTimer& timer() { return timer_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Handle(const std::function<void()>& action);
  void OpenPage(kestrix::Page page);
  // The notices of the model go to the notification area, or to the status bar without one.
  void ShowNotices();

  kestrix::Kestrix& kestrix_;
  ui_qt::QtDesktop& desktop_;
  QTimer timer_;
  bool closed_ = false;
  bool syncing_ = false;
  QTabWidget* pages_ = nullptr;
  OrganizerPage* organizer_ = nullptr;
  TransfersPage* transfers_ = nullptr;
  MessagesPage* messages_ = nullptr;
};

}  // namespace kestrix_qt
