// Downloading a result as the window handles it: [Download] with no result selected is refused,
// the dialog starts where the user last put a download (else in a Downloads folder), its OK makes
// a missing folder and replaces an existing file only when the user agrees, and the bottom line
// follows the transfer to where the file went.
#pragma once

#include <string>

#include "nimbo/nimbo.h"

namespace window {

// Gives true, and says why on the bottom line, when the selected row names no file to download.
bool RefuseDownloadOfNothing(Nimbo& nimbo);
// The folder the dialog starts in: the last one a download went to while it still exists, else
// C:\Downloads, else the host user's Downloads folder, else C:\Downloads to be made at the first
// download.
std::string StartFolder(Nimbo& nimbo);
// The dialog's OK: gives whether the download was asked for (or, for a file of this computer,
// copied). A refusal says why on the bottom line; one for the folder leaves the dialog open so
// that the user can pick another.
bool OnDownloadOk(Nimbo& nimbo);
inline constexpr const char* kOpenFolder = " [open its folder]";

// A click on the bottom line: once a download arrived, shows the folder it went to.
void OnFeedbackClick(Nimbo& nimbo);
// Brings the bottom line up to date with the engine's record of the download; run by every tick.
void FollowDownload(Nimbo& nimbo);
// Whether the download the line follows has ended (or the line follows none).
bool DownloadEnded(const Nimbo& nimbo);
// Whether the download the line follows is on its way: not ended, and not waiting for an engine
// to be started.
bool DownloadMoves(const Nimbo& nimbo);

}  // namespace window
