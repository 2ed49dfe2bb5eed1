/*
 * Builds a tabbed window over one shared model and keeps the two in step. An action on the model
 * goes through Handle, which runs it and then calls Sync, so the pages, the current tab and the
 * pending notices follow even after a file error. Start comes after construction, since it starts
 * the model and then the timer whose ticks take the same path. Closing goes to the model directly,
 * without a redraw.
 */
#include "kestrix_qt/kestrix_window.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>

#include "kestrix/lifecycle.h"
#include "platform/file_error.h"
#include "qt_common/pictures.h"
#include "qt_common/qt_text.h"

namespace kestrix_qt {

KestrixWindow::KestrixWindow(kestrix::Kestrix& kestrix, ui_qt::QtDesktop& desktop)
    : kestrix_(kestrix), desktop_(desktop) {
  setObjectName("Kestrix");
  setWindowTitle(kestrix::kProgramTitle);
  setWindowIcon(ui_qt::WindowIcon());
  RunAction run = [this](const std::function<void()>& action) { Handle(action); };
  pages_ = new QTabWidget(this);
  pages_->setObjectName("Pages");
  organizer_ = new OrganizerPage(kestrix_, run, pages_);
  transfers_ = new TransfersPage(kestrix_, run, pages_);
  messages_ = new MessagesPage(kestrix_, pages_);
  // In the order of kestrix::Page.
  pages_->addTab(organizer_, "Organizer");
  pages_->addTab(transfers_, "Transfers");
  pages_->addTab(messages_, "Messages");
  setCentralWidget(pages_);
  statusBar();

  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("&Close", this, &QWidget::close);
  QMenu* open = menuBar()->addMenu("&New");
  open->setObjectName("NewMenu");
  open->addAction("&Organizer", this, [this] { OpenPage(kestrix::Page::kOrganizer); });
  open->addAction("&Transfers", this, [this] { OpenPage(kestrix::Page::kTransfers); });
  open->addAction("&Messages", this, [this] { OpenPage(kestrix::Page::kMessages); });
  // Connected after the tabs are in, so that adding them opens no page. Sync sets the tab itself,
  // and without the syncing_ test that would run OpenPage, and with it Sync, once more from inside
  // Sync.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    if (!syncing_) OpenPage(static_cast<kestrix::Page>(index));
  });

  timer_.setInterval(kestrix::kLookInterval);
  connect(&timer_, &QTimer::timeout, this,
          [this] { Handle([&] { kestrix::LookAgain(kestrix_); }); });
  connect(&desktop_.icon(), &QSystemTrayIcon::activated, this, [this] {
    showNormal();
    raise();
    activateWindow();
  });
  resize(940, 540);
}

void KestrixWindow::Start() {
  Handle([&] { kestrix::StartKestrix(kestrix_); });
  // Kestrix stays in the notification area, where transfers that end are told.
  if (desktop_.tray_available()) {
    desktop_.icon().setToolTip(kestrix::kProgramTitle);
    desktop_.icon().show();
  }
  timer_.start();
}

void KestrixWindow::Handle(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::FileError& e) {
    statusBar()->showMessage(ui_qt::Text(platform::ShownText(e)));
  }
  Sync();
}

void KestrixWindow::OpenPage(kestrix::Page page) {
  Handle([&] { kestrix::OpenPage(kestrix_, page); });
}

void KestrixWindow::Sync() {
  syncing_ = true;
  organizer_->Sync();
  transfers_->Sync();
  messages_->Sync();
  pages_->setCurrentIndex(static_cast<int>(kestrix_.page));
  syncing_ = false;
  ShowNotices();
}

// The list is emptied once shown, because Sync runs after each action and would otherwise tell the
// same notices again.
void KestrixWindow::ShowNotices() {
  for (const kestrix::Notice& notice : kestrix_.notices) {
    QString title = ui_qt::Text(notice.title);
    QString text = ui_qt::Text(notice.text);
    if (desktop_.icon().isVisible()) {
      desktop_.icon().showMessage(title, text);
    } else {
      statusBar()->showMessage(title + ": " + text);
    }
  }
  kestrix_.notices.clear();
}

// A close can arrive while the Organizer is still walking a folder, as that walk handles events;
// the cancel flag lets it end. closed_ keeps a second close event from closing the model twice,
// and the timer stops first so that no look follows the close.
void KestrixWindow::closeEvent(QCloseEvent* event) {
  organizer_->CancelAdding();
  if (!closed_) {
    closed_ = true;
    timer_.stop();
    try {
      kestrix::CloseKestrix(kestrix_);
    } catch (const platform::FileError&) {
      // Closing goes on whatever it could not tidy.
    }
    desktop_.icon().hide();
  }
  event->accept();
}

}  // namespace kestrix_qt
