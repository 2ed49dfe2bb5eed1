#include "kestrix/lifecycle.h"

#include "databank/paths.h"
#include "interface_files/interface_paths.h"
#include "kestrix/messages.h"
#include "kestrix/organizer.h"
#include "kestrix/transfer_manager.h"
#include "status/registry.h"
#include "status/status_databank.h"

namespace kestrix {

void StartKestrix(Kestrix& kestrix) {
  node::Computer& pc = kestrix.pc;
  pc.db.WriteCachesOff = true;
  status::ResetUseLog(pc.status, false);
  databank::InitDatabankAccess(pc.db);
  interface_files::InitInterfaceAccess(pc.files);
  status::LocateStatusDatabank(pc.status);
  status::RegisterApplication(pc.status, kApplication);
  status::RegisterAdditionalInfo(pc.status, kApplication, "ID", kProgramTitle);
  status::RegisterAdditionalInfo(pc.status, kApplication, "Author", kAuthor);
  ShowShared(kestrix);
  LookAgain(kestrix);
}

void LookAgain(Kestrix& kestrix) {
  RefreshTransfers(kestrix);
  RefreshMessages(kestrix);
}

void OpenPage(Kestrix& kestrix, Page page) {
  kestrix.page = page;
  if (page == Page::kOrganizer) ShowShared(kestrix);
}

void CloseKestrix(Kestrix& kestrix) {
  status::UnregisterApplication(kestrix.pc.status, kApplication);
}

}  // namespace kestrix
