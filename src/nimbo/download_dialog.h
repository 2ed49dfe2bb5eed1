// The download dialog: the user picks a drive and a folder, and OK hands the download of
// xDownloadURL to the transfer requests (a file on this computer is copied at once).
#pragma once

#include <string>
#include <vector>

#include "messaging/messaging.h"
#include "nimbo/element.h"

namespace desktop {

struct DownloadDialog {
  DownloadDialog();

  std::string caption;
  bool visible = false;
  ui::Element Label1, lOK, LCancel;
  std::vector<std::string> Drivebox;  // "C:", "Z:", ...
  std::string drive;                  // the chosen drive
  std::string DirBox;                 // the folder list's current folder
  std::vector<std::string> folders;   // the folders in it, for showing
  std::string xDownloadURL;
  // The name the file takes in the folder; empty, as the dialog leaves it: the name in its URL.
  std::string FileName;
  // Whether the download may replace a file at the target; emptied by both OK and Cancel.
  bool Replace = false;
};

// Fills the drive list from the computer's drives; the dialog stays hidden.
void LoadDialog(DownloadDialog& dialog, platform::Os& os);
void ShowDialog(DownloadDialog& dialog);
void SetFolder(DownloadDialog& dialog, platform::Os& os, const std::string& folder);
void OnDriveChange(DownloadDialog& dialog, platform::Os& os, const std::string& drive);
void OnButtonMouseDown(ui::Element& button);
void OnButtonMouseUp(ui::Element& button);
void OnCancelClick(DownloadDialog& dialog);
// The chosen folder, without a closing backslash.
std::string TargetFolder(const DownloadDialog& dialog);
// Where OK puts the file of xDownloadURL: the chosen folder and the file's name, the last name of
// the URL's path (after any "\" or "/"), which the transfer requests check before they write.
std::string TargetPath(const DownloadDialog& dialog, messaging::Zelk& zelk);
// Gives whether the download was requested (or, for a file on this computer, copied). The
// request id, when given, goes with the request into the transfer's record.
bool OnOkClick(DownloadDialog& dialog, messaging::Zelk& zelk, const std::string& request = {});

}  // namespace desktop
