// The search program of one computer: its window model, its download dialog and tray icon, and
// the computer's modules it works through. Handlers in the other files of this folder take it.
#pragma once

#include <functional>

#include "nimbo/download_dialog.h"
#include "nimbo/tray.h"
#include "node/computer.h"
#include "nimbo/elements.h"

namespace window {

struct Nimbo final : desktop::TrayHost {
  Nimbo(node::Computer& computer, desktop::TrayShell& shell);

  node::Computer& pc;
  Window w;
  desktop::DownloadDialog DLBox;
  desktop::Tray tray;
  desktop::TrayShell& tray_shell;
  // Shows a label change at once, in the middle of a handler that does not yield; front ends
  // with a screen repaint here.
  std::function<void()> repaint = [] {};
  bool in_tick = false;

  void HideWindow() override;
  void RestoreWindow() override;
};

// Lets the events that wait run once (and so the ticks that are due).
void LetEventsRun(Nimbo& nimbo);
// Whether this computer's message engine is registered as running in the STATUS registry.
bool EngineRuns(Nimbo& nimbo);

}  // namespace window
