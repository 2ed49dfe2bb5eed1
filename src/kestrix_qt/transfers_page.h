// The Transfers page: the transfers of this computer, newest first, with their progress and
// speed, and buttons for what fits the chosen one (cancel, retry, open its folder).
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <string>

#include "kestrix/kestrix.h"
#include "kestrix_qt/model_action.h"

namespace kestrix_qt {

class TransfersPage : public QWidget {
  Q_OBJECT

 public:
  TransfersPage(kestrix::Kestrix& kestrix, RunAction run, QWidget* parent);
  void Sync();

 private:
  void OpenFolder();

  kestrix::Kestrix& kestrix_;
  RunAction run_;
  bool syncing_ = false;
  std::string chosen_;  // the id of the transfer chosen, kept while the rows change
  QTableWidget* table_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* retry_ = nullptr;
  QPushButton* open_folder_ = nullptr;
  QPushButton* clear_finished_ = nullptr;
  QLabel* report_ = nullptr;
};

}  // namespace kestrix_qt
