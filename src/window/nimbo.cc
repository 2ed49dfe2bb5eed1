#include "window/nimbo.h"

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

}  // namespace window
