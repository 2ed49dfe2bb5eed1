// A download from a terminal, asked for as the window's [Download] and the dialog's OK ask for
// it, and followed through the engine's record to its end. The target is a folder, where the
// file keeps its name, or a file's path; an existing file is replaced only when the caller said
// so beforehand, for a terminal has nobody to ask.
#pragma once

#include <functional>
#include <string>

#include "transfers/transfer_list.h"
#include "nimbo_headless/headless_desktop.h"
#include "nimbo/nimbo.h"

namespace ui_headless {

struct TerminalDownload {
  std::string url;
  // A virtual or host path, as the user gave it; empty: the folder where the window's dialog
  // starts. An existing folder, or a path that ends with a slash or a backslash, is a folder.
  std::string target;
  bool replace = false;  // an existing file at the target is replaced
};

struct TerminalDownloadEnd {
  bool in_place = false;       // the file is where it was asked to go
  bool kept_existing = false;  // not started: a file stood at the target and was kept
  std::string line;            // the bottom line at the end: where the file went, or why it did not
};

// Gets the bottom line and the engine's record, once there is one, at each change.
using DownloadSink =
    std::function<void(const std::string& line, const transfers::Transfer* record)>;

// Loads the model of the computer (nothing loaded yet), asks for the download and follows it.
TerminalDownloadEnd RunTerminalDownload(window::Nimbo& nimbo, HeadlessDesktop& desktop,
                                        const TerminalDownload& download,
                                        const DownloadSink& on_change);

}  // namespace ui_headless
