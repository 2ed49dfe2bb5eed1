// The window's pictures, drawn here: the 13 small pictures of the category tree, the paging
// arrows and the window's icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace ui_qt {

// Picture 1 to 13 of the tree's image list.
QPixmap TreePicture(int number);
QPixmap ArrowPicture(bool up);
QIcon WindowIcon();

}  // namespace ui_qt
