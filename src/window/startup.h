// The load handler: brings up the lower layers, registers the program, reads where its databanks
// and the cluster are, restores the window state, builds the tree and the node list.
#pragma once

#include "window/nimbo.h"

namespace window {

void LoadWindow(Nimbo& nimbo);

}  // namespace window
