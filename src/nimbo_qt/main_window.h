// The search window in Qt 6 Widgets. Every element of the model is a widget named after it; the
// widgets only forward events to the model's handlers and are drawn again from the model after
// each one. No behaviour lives here.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "nimbo/nimbo.h"
#include "nimbo_qt/download_dialog_widget.h"
#include "platform/folder_watch.h"
#include "qt_common/click_label.h"
#include "qt_common/qt_desktop.h"

namespace ui_qt {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(window::Nimbo& nimbo, QtDesktop& desktop);
  // Runs the load handler and starts the receive timer.
  void Load();
  // Draws every widget from the model.
  void Sync();
  QTimer& timer() { return timer_; }
  // Files dropped on the result frame, as host paths.
  void DropFiles(const std::vector<std::string>& host_paths);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The widgets that the steps of the constructor hand on to each other, besides the members.
  struct Parts {
    ClickLabel* heading = nullptr;
    ClickLabel* find = nullptr;
    ClickLabel* stats = nullptr;
    ClickLabel* response = nullptr;
    ClickLabel* path_heading = nullptr;
    ClickLabel* url = nullptr;
    ClickLabel* description_heading = nullptr;
    ClickLabel* help = nullptr;
    ClickLabel* feedback = nullptr;
    QWidget* bottom = nullptr;
    std::vector<std::array<ClickLabel*, 3>> rows;  // the source, file and size line of each row
    std::vector<ClickLabel*> actions;
    std::vector<std::pair<ClickLabel*, ui::Element*>> collection_labels;
  };
  // The constructor's steps: the widgets, each named after its element; their places; the way
  // Tab goes; their events.
  Parts BuildWidgets();
  void BuildResults(Parts& parts);
  void BuildActions(Parts& parts);
  void LayOut(const Parts& parts);
  void ChainTabs(const Parts& parts);
  void WireLabels(const Parts& parts);
  void WireTheRest();
  ClickLabel* Label(const char* name, QWidget* parent);
  // A click on [find], and Enter in the search box.
  void Find();
  // Runs a handler of the model; a file-system failure is reported and the window goes on.
  template <class Handler>
  void Handle(Handler handler);
  void Tick();
  // The steps of Sync: the labels and the search box, the category tree, the window's place and
  // state.
  void SyncLabels();
  void SyncTree();
  void SyncShown();
  // Puts the window where it was last, on a screen that is there.
  void PlaceOnScreen(const window::Placement& placement);

  window::Nimbo& nimbo_;
  QtDesktop& desktop_;
  QTimer timer_;
  // A text arriving in the inbox runs the tick at once, whatever the timer's interval.
  platform::FolderWatch tick_watch_;
  QSocketNotifier tick_watch_changed_{tick_watch_.descriptor(), QSocketNotifier::Read};
  bool syncing_ = false;
  bool unloaded_ = false;
  bool placed_ = false;  // the place remembered from the last run was taken

  // Null until the constructor makes them: the event filter already runs while it does.
  QTreeWidget* tree_ = nullptr;
  QLineEdit* search_for_ = nullptr;
  QFrame* results_ = nullptr;
  QFrame* actions_ = nullptr;
  ClickLabel* up_ = nullptr;
  ClickLabel* down_ = nullptr;
  QLabel* description_ = nullptr;
  std::array<QLabel*, 3> details_{};  // the size line of each shown row
  DownloadDialogWidget* dialog_ = nullptr;
  std::vector<std::pair<QLabel*, const ui::Element*>> labels_;
};

}  // namespace ui_qt
