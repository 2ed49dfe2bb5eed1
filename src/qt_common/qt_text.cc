/*
 * Converts between byte strings and QString, as UTF-8 both ways.
 */
#include "qt_common/qt_text.h"

namespace ui_qt {

QString Text(const std::string& bytes) { return QString::fromUtf8(bytes); }

std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace ui_qt
