#include "nimbo_qt/download_dialog_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "nimbo/download_dialog.h"
#include "qt_common/qt_text.h"
#include "nimbo/download_feedback.h"

namespace ui_qt {
namespace {

void StyleButton(ClickLabel* label, const ui::Element& model) {
  label->setText(Text(model.caption));
  label->setAlignment(Qt::AlignCenter);
  label->setFrameStyle(model.border ? QFrame::Panel | QFrame::Raised
                                    : QFrame::Panel | QFrame::Sunken);
  label->setMinimumWidth(70);
}

}  // namespace

DownloadDialogWidget::DownloadDialogWidget(window::Nimbo& nimbo, QWidget* parent)
    : QDialog(parent, Qt::Tool), nimbo_(nimbo) {
  setObjectName("DLBox");
  setModal(false);
  question_ = new QLabel(this);
  drives_ = new QComboBox(this);
  drives_->setObjectName("Drivebox");
  folder_ = new QLabel(this);
  folders_ = new QListWidget(this);
  folders_->setObjectName("DirBox");
  ok_ = new ClickLabel(this);
  ok_->setObjectName("lOK");
  cancel_ = new ClickLabel(this);
  cancel_->setObjectName("LCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question_);
  layout->addWidget(drives_);
  layout->addWidget(folder_);
  layout->addWidget(folders_, 1);
  layout->addLayout(buttons);
  resize(240, 260);

  desktop::DownloadDialog& dialog = nimbo_.DLBox;
  connect(drives_, qOverload<int>(&QComboBox::activated), this, &DownloadDialogWidget::ChangeDrive);
  connect(folders_, &QListWidget::itemDoubleClicked, this, &DownloadDialogWidget::OpenFolder);
  connect(ok_, &ClickLabel::pressed, this, [this, &dialog] {
    desktop::OnButtonMouseDown(dialog.lOK);
    Sync();
  });
  connect(ok_, &ClickLabel::released, this, [this, &dialog] {
    desktop::OnButtonMouseUp(dialog.lOK);
    Sync();
  });
  connect(cancel_, &ClickLabel::pressed, this, [this, &dialog] {
    desktop::OnButtonMouseDown(dialog.LCancel);
    Sync();
  });
  connect(cancel_, &ClickLabel::released, this, [this, &dialog] {
    desktop::OnButtonMouseUp(dialog.LCancel);
    Sync();
  });
  connect(cancel_, &ClickLabel::clicked, this, [this, &dialog] {
    desktop::OnCancelClick(dialog);
    Sync();
  });
  connect(ok_, &ClickLabel::clicked, this, [this] {
    window::OnDownloadOk(nimbo_);
    // The window's bottom line tells what became of the download.
    if (nimbo_.repaint) nimbo_.repaint();
    Sync();
  });
}

void DownloadDialogWidget::ChangeDrive(int index) {
  desktop::DownloadDialog& dialog = nimbo_.DLBox;
  if (index >= 0 && index < static_cast<int>(dialog.Drivebox.size())) {
    desktop::OnDriveChange(dialog, nimbo_.pc.os, dialog.Drivebox[static_cast<size_t>(index)]);
  }
  Sync();
}

void DownloadDialogWidget::OpenFolder(QListWidgetItem* item) {
  desktop::DownloadDialog& dialog = nimbo_.DLBox;
  std::string folder = dialog.DirBox;
  std::string name = Bytes(item->text());
  if (name == "..") {
    size_t cut = folder.find_last_of('\\', folder.size() >= 2 ? folder.size() - 2 : 0);
    folder =
        cut == std::string::npos || cut < 2 ? folder.substr(0, 2) + "\\" : folder.substr(0, cut);
  } else {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    folder += name;
  }
  desktop::SetFolder(dialog, nimbo_.pc.os, folder);
  Sync();
}

void DownloadDialogWidget::Sync() {
  const desktop::DownloadDialog& dialog = nimbo_.DLBox;
  if (!dialog.visible && !isVisible()) return;  // nothing to show: the next opening syncs it
  setWindowTitle(Text(dialog.caption));
  question_->setText(Text(dialog.Label1.caption));
  if (drives_->count() != static_cast<int>(dialog.Drivebox.size())) {
    drives_->clear();
    for (const std::string& drive : dialog.Drivebox) drives_->addItem(Text(drive));
  }
  folder_->setText(Text(dialog.DirBox));
  folders_->clear();
  if (dialog.DirBox.size() > 3) folders_->addItem("..");
  for (const std::string& name : dialog.folders) folders_->addItem(Text(name));
  StyleButton(ok_, dialog.lOK);
  StyleButton(cancel_, dialog.LCancel);
  if (dialog.visible && !isVisible()) show();
  if (!dialog.visible && isVisible()) hide();
}

}  // namespace ui_qt
