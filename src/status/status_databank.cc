/*
 * Finds the STATUS databank through its Pathbook entry, storing a default there if it is empty,
 * and holds the caller while an oversized databank is repaired. LocateStatusDatabank goes from
 * path to size, message, repair program and wait. On the way it uses registry functions that read
 * the very databank being located, so the path must be known before the first of them runs.
 * LogStatus writes nothing while StatusLogging is off, as it is in a new Status.
 */
#include "status/status_databank.h"

#include <cmath>

#include "databank/entries.h"
#include "databank/paths.h"
#include "interface_files/use_log.h"
#include "status/registry.h"

namespace status {
namespace {

// A databank that is not there, or a folder in its place, counts as 0 bytes and so is not too big.
int64_t SizeOf(Status& status) {
  std::optional<platform::FileInfo> info = status.os.Stat(status.path);
  return info && !info->is_folder ? info->size : 0;
}

constexpr const char* kRepairText =
    "The STATUS databank size has been determined to be too big (over 30k), which would "
    "otherwise cause this application to stop responding. \r\n\r\n"
    "This application will now wait until the error is repaired and then resume loading.\r\n\r\n"
    "Press OK to begin.";

void WaitForRepair(Status& status) {
  double started = status.os.Now().SecondsSinceMidnight();
  // Starting from 0 makes the first look come at once, except in the first second after midnight.
  // Later looks are about a second apart, although the loop turns every 100 ms.
  double reference = 0;
  for (;;) {
    double now = status.os.Now().SecondsSinceMidnight();
    if (std::fabs(now - reference) >= 1) {
      reference = std::round(now);
      LogStatus(status, "Waiting...");
      if (SizeOf(status) <= kSmallEnough && !IsRunning(status, "Ruzidi")) break;
    }
    if (platform::SecondsBetween(started, now) > kRepairWaitLimit.count()) {
      LogStatus(status, "Ruzidi program did not finnish within " +
                            std::to_string(kRepairWaitLimit.count()) +
                            " seconds; going on with the databank as it is.");
      return;
    }
    status.os.clock().Sleep(std::chrono::milliseconds(100));
  }
  LogStatus(status, "Ruzidi program finnished.");
}

}  // namespace

void LogStatus(Status& status, std::string_view message) {
  if (status.StatusLogging) interface_files::WriteLog(status.files, "STATUS.log", message);
}

void ResetUseLog(Status& status, bool keep_previous) {
  interface_files::ResetLogFile(status.files, "STATUS.log", keep_previous);
  status.StatusLogging = true;
}

void LocateStatusDatabank(Status& status) {
  std::string path = databank::Query(status.db, databank::kPathbook, "STATUS");
  if (path.empty()) {
    path = status.db.TempDir + "\\STATUS";
    databank::Set(status.db, databank::kPathbook, "STATUS", path);
  }
  // Must be set before IsInstalled below: that reads through Databank, which would call this
  // function again, without end, while the path is empty.
  status.path = path;
  LogStatus(status, "Located STATUS databank in [" + path + "]");
  if (IsInstalled(status, "Ruzidi")) {
    int64_t size = SizeOf(status);
    LogStatus(status, "Databank size [" + std::to_string(size) + "]");
    if (size >= kTooBig) {
      status.os.desktop().ShowMessageBox({"ORV STATUS subsystem", kRepairText,
                                          platform::MessageIcon::kWarning,
                                          platform::MessageButtons::kOk});
      LogStatus(status, "Problem. Starting Ruzidi program.");
      MakeSureRunning(status, "Ruzidi", 6);
      WaitForRepair(status);
    }
  }
  LogStatus(status, "");
}

}  // namespace status
