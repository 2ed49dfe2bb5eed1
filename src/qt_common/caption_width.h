// The width a list or tree needs to show every caption whole: its items with their pictures and
// indentation, its frame, and room for a scroll bar should the items not fit in its height.
#pragma once

#include <QAbstractItemView>

namespace ui_qt {

int WidthForCaptions(const QAbstractItemView& view);

}  // namespace ui_qt
