/*
 * Makes the buttons, tables and cells that the pages share, each owned by its parent or its table.
 */
#include "kestrix_qt/page_parts.h"

#include <QHeaderView>

#include "qt_common/qt_text.h"

namespace kestrix_qt {

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

QTableWidget* RowTable(const char* name, const QStringList& headings, QWidget* parent) {
  // Starts without rows; the Sync of each page sets their number.
  auto* table = new QTableWidget(0, static_cast<int>(headings.size()), parent);
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(headings);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->setVisible(false);
  table->setTextElideMode(Qt::ElideMiddle);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

QTableWidgetItem* ShowInCell(QTableWidget& table, int row, int column, const std::string& text) {
  QTableWidgetItem* item = table.item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    table.setItem(row, column, item);
  }
  // Writes only a text that differs, so that a redraw without changes raises no itemChanged and
  // leaves the cell undisturbed.
  if (item->text() != ui_qt::Text(text)) item->setText(ui_qt::Text(text));
  return item;
}

}  // namespace kestrix_qt
