#include "nimbo/startup.h"

#include <cmath>

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/io_log.h"
#include "databank/paths.h"
#include "interface_files/interface_paths.h"
#include "interface_files/use_log.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/download_feedback.h"
#include "nimbo/lifecycle.h"
#include "nimbo/remembered.h"
#include "nimbo/search_feedback.h"
#include "status/living_nodes.h"
#include "status/registry.h"
#include "status/status_databank.h"

namespace window {
namespace {

// A path from C:\Pathbook, or the default, which is then stored for every later run and program.
std::string PathOrDefault(Nimbo& nimbo, const std::string& key, const std::string& fallback) {
  std::string path = databank::Query(nimbo.pc.db, databank::kPathbook, key);
  if (path.empty()) {
    path = fallback;
    databank::Set(nimbo.pc.db, databank::kPathbook, key, path);
  }
  return path;
}

// The ordinary files of the cluster nodes folder, in name order (hidden files left out).
std::vector<std::string> NodeFilesIn(Nimbo& nimbo, const std::string& folder) {
  std::vector<std::string> files;
  if (folder.empty()) return files;
  try {
    for (const std::string& name : nimbo.pc.os.ListFolder(folder)) {
      std::optional<platform::FileInfo> info = nimbo.pc.os.Stat(folder + "\\" + name);
      if (info && !info->is_folder && name[0] != '.') files.push_back(name);
    }
  } catch (const platform::FileError&) {
    // A cluster nodes folder that does not exist gives no nodes.
  }
  return files;
}

// The lower layers, and the drives of the download dialog.
void InitAccess(Nimbo& nimbo) {
  node::Computer& pc = nimbo.pc;
  databank::InitDatabankAccess(pc.db);
  interface_files::InitInterfaceAccess(pc.files);
  status::LocateStatusDatabank(pc.status);
  desktop::LoadDialog(nimbo.DLBox, pc.os);
}

// Where the program's databanks and the cluster nodes folder are.
void LocateDatabanks(Nimbo& nimbo) {
  node::Computer& pc = nimbo.pc;
  Window& w = nimbo.w;
  const std::string& run = pc.db.RunPath;
  w.DatabanksLocator = PathOrDefault(nimbo, "Nimbo databanks", run + "\\databanks.loc");
  w.SettingsDatabank = PathOrDefault(nimbo, "Nimbo settings", run + "\\Nimbo.cfg");
  w.NodeFiles.path = databank::Query(pc.db, databank::kPathbook, "ORVC Cluster Nodes");
  w.NodeFiles.files = NodeFilesIn(nimbo, w.NodeFiles.path);
  w.FileDataDatabank = PathOrDefault(nimbo, "Nimbo file data", run + "\\Nimbo.dat");
  w.DataVariablesDatabank = databank::Query(pc.db, databank::kPathbook, "ORVC Data variables");
}

// The nodes of the cluster: the files of the nodes folder whose node is known to exist.
void ListClusterNodes(Nimbo& nimbo) {
  Window& w = nimbo.w;
  std::vector<std::string> living =
      status::LivingNodes(nimbo.pc.db, w.NodeFiles.path, w.NodeFiles.files, databank::Query);
  w.NodeList.items.insert(w.NodeList.items.end(), living.begin(), living.end());
}

int SavedWindowState(Nimbo& nimbo) {
  double saved =
      text::LeadingDecimal(databank::Query(nimbo.pc.db, nimbo.w.SettingsDatabank, "Window state"));
  int state = static_cast<int>(std::nearbyint(saved));
  return state == kMinimised || state == kMaximised ? state : kNormal;
}

}  // namespace

void LoadWindow(Nimbo& nimbo) {
  node::Computer& pc = nimbo.pc;
  Window& w = nimbo.w;
  pc.db.WriteCachesOff = true;
  databank::StartDatabaseIOLog(pc.db, true);
  interface_files::ResetUseLog(pc.files, true);
  status::ResetUseLog(pc.status, false);
  InitAccess(nimbo);
  status::RegisterApplication(pc.status, kApplication);
  status::RegisterAdditionalInfo(pc.status, kApplication, "ID", kProgramTitle);
  status::RegisterAdditionalInfo(pc.status, kApplication, "Author", kAuthor);

  LocateDatabanks(nimbo);
  desktop::SetFolder(nimbo.DLBox, pc.os, StartFolder(nimbo));
  w.state = SavedWindowState(nimbo);
  desktop::TrayInit(nimbo.tray, kProgramTitle);
  w.caption = kProgramTitle;
  xResultRefresh(nimbo);
  if (w.state != kMinimised) {
    w.visible = true;
    OnResize(nimbo);  // the window takes its state on screen
    LetEventsRun(nimbo);
  }
  makeTree(nimbo);
  RecallWindow(nimbo);

  ListClusterNodes(nimbo);
  // A window restored minimised goes straight into the tray.
  if (w.state == kMinimised) OnResize(nimbo);
  w.SearchBudget = ReadSearchBudget(nimbo);
  w.Reciever.interval = 1;
  w.Reciever.enabled = true;
}

void LoadWithoutWindow(Nimbo& nimbo) {
  nimbo.pc.db.WriteCachesOff = true;
  InitAccess(nimbo);
  LocateDatabanks(nimbo);
  desktop::SetFolder(nimbo.DLBox, nimbo.pc.os, StartFolder(nimbo));
  makeTree(nimbo);
  ListClusterNodes(nimbo);
}

}  // namespace window
