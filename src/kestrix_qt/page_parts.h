// What the pages of the Kestrix window build alike: buttons named for the tests and the style
// sheets, tables of rows chosen whole, and cells changed in place.
#pragma once

#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <string>

namespace kestrix_qt {

QPushButton* Button(const char* name, const char* caption, QWidget* parent);
// A table with a column for each heading, whose rows are chosen whole and whose last column takes
// the room that is left; long texts are cut in the middle.
QTableWidget* RowTable(const char* name, const QStringList& headings, QWidget* parent);
// The item of the cell, made when it is missing, showing the text. Cells are changed in place,
// never made anew: a text may be written back while the table still handles the edit of its cell.
QTableWidgetItem* ShowInCell(QTableWidget& table, int row, int column, const std::string& text);

}  // namespace kestrix_qt
