// The one place where the system's texts cross into the toolkit and back. Host names and file
// names are UTF-8 on the host, so the bytes a databank holds are read as UTF-8 when shown, and what
// the user types becomes UTF-8 bytes again; the databanks themselves never see another encoding.
#pragma once

#include <QString>
#include <string>

namespace ui_qt {

QString Text(const std::string& bytes);
std::string Bytes(const QString& text);

}  // namespace ui_qt
