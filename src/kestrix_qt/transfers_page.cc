/*
 * Lists the transfers of the model with a progress bar each and sends the buttons and header
 * clicks back to it through run_. The choice is kept as a transfer id in chosen_, not as a row, so
 * it survives sorting and rows that come or go. Sync redraws the rows, finds the chosen id among
 * them and enables the buttons that fit its state. While it runs, syncing_ keeps its own changes
 * to the selection from being taken for the user's.
 */
#include "kestrix_qt/transfers_page.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include "kestrix/transfer_manager.h"
#include "kestrix/transfer_order.h"
#include "kestrix_qt/page_parts.h"
#include "qt_common/qt_text.h"

namespace kestrix_qt {
namespace {

using ui_qt::Bytes;
using ui_qt::Text;

// The order must match both the headings and kestrix::TransferColumn. The assert compares only the
// last number, so the order of the others has to be kept by hand.
enum Column { kSource, kTarget, kState, kProgress, kSpeed };
// A click on a header sorts by the model's column of the same number.
static_assert(kSpeed == static_cast<int>(kestrix::TransferColumn::kSpeed));

}  // namespace

TransfersPage::TransfersPage(kestrix::Kestrix& kestrix, RunAction run, QWidget* parent)
    : QWidget(parent), kestrix_(kestrix), run_(std::move(run)) {
  setObjectName("TransfersPage");
  table_ = RowTable("Transfers", {"Source", "Target", "State", "Progress", "Speed"}, this);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The model sorts (so that the headless list sorts alike); the header only shows the order.
  table_->horizontalHeader()->setSectionsClickable(true);
  table_->setColumnWidth(kSource, 220);
  table_->setColumnWidth(kTarget, 200);
  table_->setColumnWidth(kProgress, 170);
  cancel_ = Button("CancelTransfer", "Cancel", this);
  retry_ = Button("RetryTransfer", "Retry", this);
  open_folder_ = Button("OpenFolder", "Open folder", this);
  clear_finished_ = Button("ClearFinished", "Clear finished", this);
  report_ = new QLabel(this);
  report_->setObjectName("TransfersReport");

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {cancel_, retry_, open_folder_, clear_finished_}) {
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  auto* page = new QVBoxLayout(this);
  page->addLayout(buttons);
  page->addWidget(table_, 1);
  page->addWidget(report_);

  // Takes the id from the source cell of the chosen row, or an empty one when nothing is chosen.
  // The model is not changed, so the page draws only itself, which brings the buttons up to date.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (syncing_) return;
    QList<QTableWidgetItem*> chosen = table_->selectedItems();
    chosen_ =
        chosen.isEmpty()
            ? std::string{}
            : Bytes(table_->item(chosen.front()->row(), kSource)->data(Qt::UserRole).toString());
    Sync();
  });
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    run_([&] { kestrix::SortTransfersBy(kestrix_, static_cast<kestrix::TransferColumn>(column)); });
  });
  connect(cancel_, &QPushButton::clicked, this,
          [this] { run_([&] { kestrix::CancelTransfer(kestrix_, chosen_); }); });
  connect(retry_, &QPushButton::clicked, this,
          [this] { run_([&] { kestrix::RetryTransfer(kestrix_, chosen_); }); });
  connect(open_folder_, &QPushButton::clicked, this, &TransfersPage::OpenFolder);
  connect(clear_finished_, &QPushButton::clicked, this,
          [this] { run_([&] { kestrix::ClearFinished(kestrix_); }); });
}

void TransfersPage::Sync() {
  syncing_ = true;
  const std::vector<kestrix::TransferRow>& rows = kestrix_.transfers.rows;
  // Dropping rows can change the selection, so syncing_ has to be set by now, or chosen_ would be
  // overwritten.
  table_->setRowCount(static_cast<int>(rows.size()));
  const kestrix::TransferRow* chosen = nullptr;
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const kestrix::TransferRow& transfer = rows[static_cast<size_t>(row)];
    // An upload goes from the file here to its url; a download the other way.
    const transfers::Transfer& t = transfer.transfer;
    ShowInCell(*table_, row, kSource, t.upload ? t.to : t.url);
    ShowInCell(*table_, row, kTarget, t.upload ? t.url : t.to);
    ShowInCell(*table_, row, kState, transfers::ShownState(transfer.transfer));
    ShowInCell(*table_, row, kSpeed, kestrix::SpeedText(transfer));
    table_->item(row, kSource)->setData(Qt::UserRole, Text(transfer.transfer.id));
    // The bar of a row is reused from one Sync to the next; setCellWidget hands a new one to the
    // table, which then owns it.
    auto* bar = qobject_cast<QProgressBar*>(table_->cellWidget(row, kProgress));
    if (!bar) {
      bar = new QProgressBar;
      table_->setCellWidget(row, kProgress, bar);
    }
    std::optional<int> percent = kestrix::PercentDone(transfer);
    // Without a size the bar only shows that something happens.
    bar->setRange(0, percent ? 100 : 0);
    // At 40 percent the range is 0 to 100 and the value 40. Without a percentage the range is 0 to
    // 0, which Qt draws as a busy bar.
    bar->setValue(percent.value_or(0));
    bar->setFormat(Text(kestrix::ProgressText(transfer)));
    bool is_chosen = transfer.transfer.id == chosen_;
    if (is_chosen) chosen = &transfer;
    // After a sort the chosen id may have moved, say from row 0 to row 3. Row 3 is then selected,
    // and single selection lets go of row 0. A row already selected is left alone.
    if (is_chosen && !table_->item(row, kSource)->isSelected()) table_->selectRow(row);
  }
  // The chosen transfer is no longer listed, or there was none. The highlight goes and the three
  // buttons below are disabled, but chosen_ keeps its id.
  if (!chosen) table_->clearSelection();
  cancel_->setEnabled(chosen && kestrix::CanCancel(*chosen));
  retry_->setEnabled(chosen && kestrix::CanRetry(*chosen));
  open_folder_->setEnabled(chosen && kestrix::CanOpenFolder(*chosen));
  report_->setText(Text(kestrix_.transfers.report));
  const kestrix::TransferOrder& order = kestrix_.transfers.order;
  // Without a sort column the arrow is hidden. Setting the indicator does not count as a click on
  // the header, so it does not sort the model again.
  table_->horizontalHeader()->setSortIndicatorShown(order.column.has_value());
  if (order.column) {
    table_->horizontalHeader()->setSortIndicator(
        static_cast<int>(*order.column),
        order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
  syncing_ = false;
}

// Runs as an action so that the redraw after it shows the report set here. The folder is a path of
// the model and has to be turned into a host path before the desktop can open it; when there is no
// folder, nothing happens.
void TransfersPage::OpenFolder() {
  run_([&] {
    std::optional<std::string> folder = kestrix::FolderToOpen(kestrix_, chosen_);
    if (!folder) return;
    QString host = Text(kestrix_.pc.os.HostPath(*folder));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(host))) {
      kestrix_.transfers.report = "Could not open the folder " + host.toStdString() + " (" +
                                  *folder + "): no program of this desktop opens folders";
    }
  });
}

}  // namespace kestrix_qt
