/*
 * Routes opened file URLs to this object's Open while it exists, and unregisters afterwards.
 */
#include "support/folder_opener.h"

#include <QDesktopServices>

namespace testing_support {

FolderOpener::FolderOpener() { QDesktopServices::setUrlHandler("file", this, "Open"); }
FolderOpener::~FolderOpener() { QDesktopServices::unsetUrlHandler("file"); }

}  // namespace testing_support
