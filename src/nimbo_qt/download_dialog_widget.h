// The download dialog as a tool window: drive list, folder list, and the OK and Cancel labels
// used as buttons. It draws the dialog's model and hands its events to the dialog's handlers.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>

#include "qt_common/click_label.h"
#include "nimbo/nimbo.h"

namespace ui_qt {

class DownloadDialogWidget : public QDialog {
  Q_OBJECT

 public:
  DownloadDialogWidget(window::Nimbo& nimbo, QWidget* parent);
  void Sync();

 private:
  void ChangeDrive(int index);
  void OpenFolder(QListWidgetItem* item);

  window::Nimbo& nimbo_;
  QLabel* question_;
  QComboBox* drives_;
  QListWidget* folders_;
  QLabel* folder_;
  ClickLabel* ok_;
  ClickLabel* cancel_;
};

}  // namespace ui_qt
