/*
 * Adds the first column's size hint, both sides of the frame and the style's scroll bar extent.
 */
#include "qt_common/caption_width.h"

#include <QStyle>

namespace ui_qt {

int WidthForCaptions(const QAbstractItemView& view) {
  return view.sizeHintForColumn(0) + 2 * view.frameWidth() +
         view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
}

}  // namespace ui_qt
