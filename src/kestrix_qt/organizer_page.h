// The Organizer page: the table of the files this computer shares, the categories that describe
// new files, and the buttons, drops and in-place edits that change the collection. It forwards
// each to the model and draws the model again.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "kestrix/kestrix.h"
#include "kestrix_qt/model_action.h"

namespace kestrix_qt {

class OrganizerPage : public QWidget {
  Q_OBJECT

 public:
  OrganizerPage(kestrix::Kestrix& kestrix, RunAction run, QWidget* parent);
  void Sync();
  // Files and folders from the desktop, as host paths; folders are walked while a progress bar
  // shows how far, until done or cancelled.
  void AddHostPaths(const std::vector<std::string>& host_paths);
  bool adding() const { return adding_; }
  // Stops a walk through folders after the file it is at.
  void CancelAdding() { cancel_requested_ = true; }

 Q_SIGNALS:
  void AddProgressed(int files_seen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's steps: the widgets, their places, their events.
  void BuildWidgets();
  void BuildTable();
  void LayOut();
  void Wire();
  void AddFilesFromDialog();
  void AddFolderFromDialog();
  void RemoveSelected();
  void ShowAdding(bool adding);
  void SetCell(int row, int column, const std::string& text, bool editable);

  kestrix::Kestrix& kestrix_;
  RunAction run_;
  bool syncing_ = false;
  bool adding_ = false;
  bool cancel_requested_ = false;

  // Null until the constructor makes them: the event filter already runs while it does.
  QComboBox* application_ = nullptr;
  QListWidget* categories_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* add_files_ = nullptr;
  QPushButton* add_folder_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* rescan_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* progress_text_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* report_ = nullptr;
};

}  // namespace kestrix_qt
