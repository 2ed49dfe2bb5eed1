/*
 * Shows the shared files of the model in a table and turns clicks, key presses, drops and cell
 * edits into calls on the model. Each such call goes through run_, which the window answers by
 * drawing the pages again, so the handlers do not update the table themselves. Sync copies the
 * model into the widgets with syncing_ set, which keeps the signals it causes from coming back as
 * edits. The ways to add files meet in AddHostPaths, which handles events while it works; adding_
 * keeps a second walk from starting inside the first.
 */
#include "kestrix_qt/organizer_page.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include "kestrix/organizer.h"
#include "kestrix_qt/page_parts.h"
#include "qt_common/caption_width.h"
#include "qt_common/pictures.h"
#include "qt_common/qt_text.h"
#include "sharing/categories.h"

namespace kestrix_qt {
namespace {

using ui_qt::Bytes;
using ui_qt::Text;

// In the order of the headings given to RowTable. The item under kName also carries the file's
// number in Qt::UserRole, which is how an edit or a removal finds its file whatever row it is in.
enum Column { kName, kFolder, kDescription, kSize, kModified };

QLabel* Heading(const char* caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

// The order matters: LayOut places the widgets that BuildWidgets made, and Wire comes last so that
// filling the lists sends nothing to the model.
OrganizerPage::OrganizerPage(kestrix::Kestrix& kestrix, RunAction run, QWidget* parent)
    : QWidget(parent), kestrix_(kestrix), run_(std::move(run)) {
  setObjectName("Organizer");
  BuildWidgets();
  LayOut();
  Wire();
}

void OrganizerPage::BuildWidgets() {
  // Nimbo is the one application whose files are shared so far.
  application_ = new QComboBox(this);
  application_->setObjectName("Application");
  application_->addItem("Nimbo");
  categories_ = new QListWidget(this);
  categories_->setObjectName("Categories");
  for (const sharing::Category& category : sharing::kCategories) {
    auto* item = new QListWidgetItem(category.caption, categories_);
    // A picture number of zero or less leaves the category without an icon.
    if (category.picture > 0) item->setIcon(QIcon(ui_qt::TreePicture(category.picture)));
  }
  categories_->setFixedWidth(ui_qt::WidthForCaptions(*categories_));

  BuildTable();

  add_files_ = Button("AddFiles", "Add files...", this);
  add_folder_ = Button("AddFolder", "Add folder...", this);
  remove_ = Button("RemoveFiles", "Remove", this);
  rescan_ = Button("Rescan", "Rescan", this);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("AddProgress");
  progress_->setRange(0, 0);  // how many files a folder holds is known only at the end
  progress_text_ = new QLabel(this);
  progress_text_->setObjectName("AddProgressText");
  cancel_ = Button("CancelAdding", "Cancel", this);
  report_ = new QLabel(this);
  report_->setObjectName("OrganizerReport");
  // Has to come after the widgets above are made, since it uses the table, the buttons and the
  // progress bar without testing for null.
  ShowAdding(false);
}

void OrganizerPage::BuildTable() {
  table_ = RowTable("SharedFiles", {"Name", "Folder", "Description", "Size", "Modified"}, this);
  // These triggers hold for the whole table, but only cells with the editable flag react, and
  // SetCell gives that flag to descriptions alone.
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
  table_->setColumnWidth(kName, 150);
  table_->setColumnWidth(kFolder, 180);
  table_->setColumnWidth(kDescription, 170);
  table_->setColumnWidth(kSize, 80);
  // Two filters are needed: key presses reach the table itself, while drags and drops reach its
  // viewport.
  table_->installEventFilter(this);
  table_->viewport()->setAcceptDrops(true);
  table_->viewport()->installEventFilter(this);
}

void OrganizerPage::LayOut() {
  auto* left = new QVBoxLayout;
  left->addWidget(Heading("Application", this));
  left->addWidget(application_);
  left->addWidget(Heading("Categories", this));
  left->addWidget(categories_, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add_files_, add_folder_, remove_, rescan_})
    buttons->addWidget(button);
  buttons->addStretch(1);
  auto* adding = new QHBoxLayout;
  adding->addWidget(progress_, 1);
  adding->addWidget(progress_text_, 2);
  adding->addWidget(cancel_);
  auto* right = new QVBoxLayout;
  right->addLayout(buttons);
  right->addWidget(
      new QLabel("Drop files or folders on the table to share them; double-click a "
                 "description to change it.",
                 this));
  right->addWidget(table_, 1);
  right->addLayout(adding);
  right->addWidget(report_);
  auto* page = new QHBoxLayout(this);
  page->addLayout(left);
  page->addLayout(right, 1);
}

void OrganizerPage::Wire() {
  connect(categories_, &QListWidget::currentTextChanged, this, [this](const QString& caption) {
    if (syncing_) return;
    run_([&] { kestrix::ChooseCategory(kestrix_, Bytes(caption)); });
  });
  connect(add_files_, &QPushButton::clicked, this, &OrganizerPage::AddFilesFromDialog);
  connect(add_folder_, &QPushButton::clicked, this, &OrganizerPage::AddFolderFromDialog);
  connect(remove_, &QPushButton::clicked, this, &OrganizerPage::RemoveSelected);
  connect(rescan_, &QPushButton::clicked, this,
          [this] { run_([&] { kestrix::RescanFiles(kestrix_); }); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelAdding(); });
  // itemChanged also fires when Sync sets text, flags or colours, hence the syncing_ test. The
  // number and the new text are copied out before the action runs, as the redraw after it may
  // write to this very cell. An edit in row 2, for example, takes its number from the name cell of
  // row 2.
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (syncing_ || item->column() != kDescription) return;
    int number = table_->item(item->row(), kName)->data(Qt::UserRole).toInt();
    std::string description = Bytes(item->text());
    run_([&] { kestrix::DescribeFile(kestrix_, number, description); });
  });
}

void OrganizerPage::SetCell(int row, int column, const std::string& text, bool editable) {
  QTableWidgetItem* item = ShowInCell(*table_, row, column, text);
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (editable) flags |= Qt::ItemIsEditable;
  // Setting flags makes the table report a changed item, so equal flags are left alone.
  if (item->flags() != flags) item->setFlags(flags);
}

void OrganizerPage::Sync() {
  syncing_ = true;
  const std::vector<sharing::SharedFile>& files = kestrix_.organizer.files;
  // Surplus rows are dropped with their items; new rows start without items, and SetCell makes
  // them.
  table_->setRowCount(static_cast<int>(files.size()));
  for (int row = 0; row < static_cast<int>(files.size()); ++row) {
    const sharing::SharedFile& file = files[static_cast<size_t>(row)];
    kestrix::FileCells cells = kestrix::CellsOf(file);
    SetCell(row, kName, cells.name, false);
    SetCell(row, kFolder, cells.folder, false);
    SetCell(row, kDescription, cells.description, true);
    SetCell(row, kSize, cells.size, false);
    SetCell(row, kModified, cells.modified, false);
    // Relies on the SetCell calls above, which guarantee that the items exist. The number is
    // written on every pass because a row may now show another file than before.
    table_->item(row, kName)->setData(Qt::UserRole, file.number);
    table_->item(row, kSize)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QString bytes = Text(cells.size) + " bytes";
    if (table_->item(row, kSize)->toolTip() != bytes) table_->item(row, kSize)->setToolTip(bytes);
    // The empty brush takes the red away again once a file is no longer missing.
    table_->item(row, kModified)->setForeground(file.missing ? QBrush(Qt::red) : QBrush());
  }
  // A category that is not in the list leaves the current choice as it is. Choosing an item sends
  // currentTextChanged, which syncing_ stops from choosing the category again in the model.
  QList<QListWidgetItem*> chosen =
      categories_->findItems(Text(kestrix_.organizer.category), Qt::MatchExactly);
  if (!chosen.isEmpty() && categories_->currentItem() != chosen.front()) {
    categories_->setCurrentItem(chosen.front());
  }
  report_->setText(Text(kestrix_.organizer.report));
  syncing_ = false;
}

// Host paths without a virtual path are left out: of three paths with one such, two are added, and
// when none remain nothing runs. A call during a walk is ignored, which matters for a drop that
// was queued before the walk began.
void OrganizerPage::AddHostPaths(const std::vector<std::string>& host_paths) {
  if (adding_) return;
  std::vector<std::string> paths;
  for (const std::string& host : host_paths) {
    if (std::optional<std::string> path = kestrix_.pc.os.VirtualPathOf(host)) {
      paths.push_back(*path);
    }
  }
  if (paths.empty()) return;
  // Reset only after the adding_ test, so that a call ignored during a walk cannot undo a cancel
  // already asked for.
  cancel_requested_ = false;
  ShowAdding(true);
  // run_ returns only when the walk has ended, and the window's version catches a
  // platform::FileError, so the line that puts the buttons back is reached then too. Events
  // handled during the walk may include the window's timer, so Sync can run in the middle of it.
  run_([&] {
    kestrix::AddFiles(kestrix_, paths, [this](const sharing::AddProgress& progress) {
      progress_text_->setText(
          QString("%1 files: %2").arg(progress.files_seen).arg(Text(progress.current)));
      Q_EMIT AddProgressed(static_cast<int>(progress.files_seen));
      // The window stays alive while a large folder is walked, its Cancel button above all.
      QCoreApplication::processEvents();
      return !cancel_requested_;
    });
  });
  ShowAdding(false);
}

// Switches the page between its two states: the progress widgets show exactly while the buttons
// and the table are disabled. The text is cleared both ways, so a new walk does not begin with the
// last file of the one before.
void OrganizerPage::ShowAdding(bool adding) {
  adding_ = adding;
  progress_->setVisible(adding);
  progress_text_->setVisible(adding);
  progress_text_->clear();
  cancel_->setVisible(adding);
  for (QWidget* widget : {static_cast<QWidget*>(add_files_), static_cast<QWidget*>(add_folder_),
                          static_cast<QWidget*>(remove_), static_cast<QWidget*>(rescan_),
                          static_cast<QWidget*>(table_)}) {
    widget->setEnabled(!adding);
  }
}

void OrganizerPage::AddFilesFromDialog() {
  std::vector<std::string> paths;
  for (const QString& file : QFileDialog::getOpenFileNames(this, "Share files")) {
    paths.push_back(Bytes(file));
  }
  AddHostPaths(paths);
}

void OrganizerPage::AddFolderFromDialog() {
  QString folder = QFileDialog::getExistingDirectory(this, "Share a folder");
  // An empty name means that the dialog was dismissed.
  if (!folder.isEmpty()) AddHostPaths({Bytes(folder)});
}

// selectedRows gives one index for each row chosen, in the name column where the file numbers are
// kept. The numbers are collected before the action, since rows shift once the table is drawn
// again.
void OrganizerPage::RemoveSelected() {
  std::vector<int> numbers;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows(kName)) {
    numbers.push_back(index.data(Qt::UserRole).toInt());
  }
  if (numbers.empty()) return;
  run_([&] { kestrix::RemoveFiles(kestrix_, numbers); });
}

bool OrganizerPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    RemoveSelected();
    return true;
  }
  if (table_ && watched == table_->viewport()) {
    // Enter and move events are both accepted here, as Qt asks again while the pointer moves. Both
    // event classes derive from QDropEvent, which makes the cast valid. Returning true keeps the
    // table's own drop handling out of it.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls() && !adding_) drag->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      std::vector<std::string> paths;
      for (const QUrl& url : drop->mimeData()->urls()) {
        // Other urls are passed over: two files dropped together with a web link give two paths.
        if (url.isLocalFile()) paths.push_back(Bytes(url.toLocalFile()));
      }
      drop->acceptProposedAction();
      // Walked after the drop has ended, so that the program the files came from is not held up.
      QMetaObject::invokeMethod(
          this, [this, paths] { AddHostPaths(paths); }, Qt::QueuedConnection);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrix_qt
