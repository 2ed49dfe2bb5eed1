/*
 * These handlers work on a plain dialog model and draw nothing. Choosing a drive goes through
 * SetFolder, which sets DirBox, and OnOkClick builds its target path from that folder. OK and
 * Cancel both hide the dialog and clear the URL and the replace permission, so a caller must set
 * these anew for each download.
 */
#include "nimbo/download_dialog.h"

#include "transfers/download_target.h"
#include "transfers/requests.h"
#include "messaging/urls.h"
#include "status/registry.h"

namespace desktop {

DownloadDialog::DownloadDialog() : caption("Download") {
  Label1.caption = "Where would you like to put the files?";
  lOK.caption = "OK";
  LCancel.caption = "Cancel";
  lOK.border = true;
  LCancel.border = true;
}

void LoadDialog(DownloadDialog& dialog, platform::Os& os) {
  dialog.Drivebox.clear();
  for (char letter : os.prefix().Drives()) dialog.Drivebox.push_back(std::string{letter, ':'});
  // Only the drive is preset here; DirBox and the folder list keep their contents until SetFolder
  // runs.
  if (!dialog.Drivebox.empty()) dialog.drive = dialog.Drivebox.front();
  dialog.visible = false;
}

void ShowDialog(DownloadDialog& dialog) { dialog.visible = true; }

void SetFolder(DownloadDialog& dialog, platform::Os& os, const std::string& folder) {
  // Set before the listing, so the chosen folder stands even when reading it throws.
  dialog.DirBox = folder;
  dialog.folders.clear();
  try {
    for (const std::string& name : os.ListFolder(folder)) {
      std::optional<platform::FileInfo> info = os.Stat(folder + "\\" + name);
      if (info && info->is_folder) dialog.folders.push_back(name);
    }
  } catch (const platform::FileError&) {
    // A drive or folder that cannot be read shows no folders; the user picks another.
  }
}

void OnDriveChange(DownloadDialog& dialog, platform::Os& os, const std::string& drive) {
  dialog.drive = drive;
  // Only the first two characters count, so "C:" leads to the root "C:\".
  SetFolder(dialog, os, drive.substr(0, 2) + "\\");
}

// The labels used as buttons look raised (a border) and lose it while pressed.
void OnButtonMouseDown(ui::Element& button) { button.border = false; }
void OnButtonMouseUp(ui::Element& button) { button.border = true; }

void OnCancelClick(DownloadDialog& dialog) {
  dialog.xDownloadURL.clear();
  dialog.Replace = false;
  dialog.visible = false;
}

std::string TargetFolder(const DownloadDialog& dialog) {
  std::string folder = dialog.DirBox;
  // TargetPath adds its own backslash: "C:\" becomes "C:" here, then "C:\a.txt" there.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::string TargetPath(const DownloadDialog& dialog, messaging::Zelk& zelk) {
  if (!dialog.FileName.empty()) return TargetFolder(dialog) + "\\" + dialog.FileName;
  return TargetFolder(dialog) + "\\" +
         transfers::DownloadName(messaging::AnalyzeUrl(zelk, dialog.xDownloadURL).Path);
}

bool OnOkClick(DownloadDialog& dialog, messaging::Zelk& zelk, const std::string& request) {
  std::string target = TargetPath(dialog, zelk);
  bool done =
      transfers::RequestDownload(zelk, "Nimbo", status::RetrieveLocalID(zelk.io.status),
                                 dialog.xDownloadURL, transfers::kUrlAddress, target,
                                 {.request = request, .resumes = {}, .replace = dialog.Replace});
  // The target and the request both read these fields, so they are cleared only afterwards,
  // whether or not the request succeeded.
  dialog.xDownloadURL.clear();
  dialog.Replace = false;
  dialog.visible = false;
  return done;
}

}  // namespace desktop
