// The window's life: its state (normal, minimised, maximised) kept across runs, the tray while
// minimised, and the tidying when it closes.
#pragma once

#include "nimbo/nimbo.h"

namespace window {

// Changes the window state as the user or the program does; the resize handling follows.
void SetWindowState(Nimbo& nimbo, int state);
// Records the state in the settings and moves a minimised window into the tray.
void OnResize(Nimbo& nimbo);
// Mouse moves over the window and the details pane: the tray's messages, then the hover reset.
void OnMouseMove(Nimbo& nimbo, float x);
void UnloadWindow(Nimbo& nimbo);

}  // namespace window
