/*
 * Ties the window's state to the settings databank and the tray, and tidies up at closing. A state
 * change passes through OnResize, which stores it and may move the window into the tray.
 * UnloadWindow therefore saves the state around its own minimising, and removes the tray icon only
 * after that.
 */
#include "nimbo/lifecycle.h"

#include "databank/entries.h"
#include "databank/serials.h"
#include "status/registry.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/remembered.h"
#include "nimbo/search.h"

namespace window {

void SetWindowState(Nimbo& nimbo, int state) {
  nimbo.w.state = state;
  OnResize(nimbo);
}

void OnResize(Nimbo& nimbo) {
  databank::Set(nimbo.pc.db, nimbo.w.SettingsDatabank, "Window state",
                std::to_string(nimbo.w.state));
  if (nimbo.w.state == kMinimised) desktop::MinimizeToTray(nimbo.tray, nimbo.tray_shell, nimbo);
}

void OnMouseMove(Nimbo& nimbo, float x) {
  desktop::TrayMouseMessage(nimbo.tray, nimbo.tray_shell, nimbo, x);
  ResetHover(nimbo);
}

void UnloadWindow(Nimbo& nimbo) {
  databank::Store& db = nimbo.pc.db;
  Window& w = nimbo.w;
  desktop::SetTrayStatus(nimbo.tray, nimbo.tray_shell, "Closing...");
  // Runs before the minimising below, while the window still has the state the user left it in.
  RememberWindow(nimbo);
  // Always the file data search's entries, whatever the last search covered.
  for (const std::string& node : w.NodeList.items) {
    databank::RemoveEntry(db, w.DataVariablesDatabank, node + "'s Nimbo file data search response");
    databank::RemoveAllSerials(db, w.DataVariablesDatabank,
                               node + "'s Nimbo file data search result");
    databank::RemoveEntry(db, NodeResultsDatabank(nimbo, node), "Results at");
  }
  if (w.LocalView) {
    // SetWindowState stores "minimised" in the settings, so the earlier state is kept here and
    // written back after the save; otherwise the next start would read the wrong one.
    int remembered = w.state;
    SetWindowState(nimbo, kMinimised);
    xSaveAll(nimbo);
    databank::Set(db, w.SettingsDatabank, "Window state", std::to_string(remembered));
  }
  status::UnregisterApplication(nimbo.pc.status, kApplication);
  desktop::RemoveTrayIcon(nimbo.tray, nimbo.tray_shell);
  nimbo.DLBox.visible = false;
  w.Reciever.enabled = false;
}

}  // namespace window
