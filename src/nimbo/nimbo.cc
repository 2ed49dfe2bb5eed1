#include "nimbo/nimbo.h"

#include "base/text.h"
#include "databank/entries.h"
#include "nimbo/lifecycle.h"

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
  // The engine writes its entry from its own process, so the answer comes from the file; a look
  // for the user's sake leaves the databank log and the caches as the program's own work made
  // them.
  std::string running = databank::Peek(nimbo.pc.db, nimbo.pc.status.path, "Engine running");
  return text::Upper(text::Trim(running)) == "YES";
}

}  // namespace window
