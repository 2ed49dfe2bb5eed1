#include "window/nimbo.h"

#include "databank/caches.h"
#include "status/registry.h"
#include "window/lifecycle.h"

namespace window {

Nimbo::Nimbo(node::Computer& computer, desktop::TrayShell& shell)
    : pc(computer), tray_shell(shell) {}

void Nimbo::HideWindow() { w.visible = false; }

void Nimbo::RestoreWindow() {
  SetWindowState(*this, kNormal);
  w.visible = true;
  w.focus = Focus::kSearchFor;
}

void LetEventsRun(Nimbo& nimbo) { nimbo.pc.os.desktop().ProcessPendingEvents(); }

bool EngineRuns(Nimbo& nimbo) {
  // The engine writes its entry from its own process: the answer must come from the file.
  databank::Uncache(nimbo.pc.db, "Engine running");
  return status::IsRunning(nimbo.pc.status, "Engine");
}

}  // namespace window
