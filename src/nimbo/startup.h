// The load handler: brings up the lower layers, registers the program, reads where its databanks
// and the cluster are, restores the window state, builds the tree and the node list.
#pragma once

#include "nimbo/nimbo.h"

namespace window {

void LoadWindow(Nimbo& nimbo);
// What a search or a download from a terminal needs of the load: the databanks, the download
// dialog's folder, the tree and the node list, found as the window finds them. Nothing is
// registered and no window state is kept, so the window and the responder see nothing of it; the
// search budget and the receive timer are left to the caller.
void LoadWithoutWindow(Nimbo& nimbo);

}  // namespace window
