#include "nimbo_headless/terminal_download.h"

#include <chrono>
#include <optional>

#include "databank/paths.h"
#include "status/running_engine.h"
#include "platform/folder_watch.h"
#include "platform/stop_signals.h"
#include "sharing/file_walk.h"
#include "nimbo/download_feedback.h"
#include "nimbo/startup.h"

namespace ui_headless {
namespace {

// Catches a change that cannot be watched (the engine's folder not made yet).
constexpr auto kLongestRest = std::chrono::seconds(1);

// What is at the path; nothing for a text that names no file on this computer, too.
std::optional<platform::FileInfo> Look(platform::Os& os, const std::string& path) {
  try {
    return os.Stat(path);
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
}

// Points the dialog at the target: its folder, and the file's own name unless a name is given.
// False when the target lies on no drive of this computer.
bool ChooseTarget(window::Nimbo& nimbo, const std::string& given) {
  desktop::DownloadDialog& dialog = nimbo.DLBox;
  if (given.empty()) return true;  // where the dialog starts
  std::optional<std::string> path = sharing::ToVirtualPath(nimbo.pc.os, given);
  if (!path) return false;
  std::optional<platform::FileInfo> there = Look(nimbo.pc.os, *path);
  bool folder = given.ends_with('/') || given.ends_with('\\') || (there && there->is_folder);
  size_t cut = path->find_last_of('\\');
  dialog.DirBox = folder ? *path : path->substr(0, cut);
  dialog.FileName = folder ? std::string{} : path->substr(cut + 1);
  return true;
}

// The bottom line without its offer to show the folder, which a terminal cannot click.
std::string Said(const window::Window& w) {
  std::string line = w.lFeedback.caption;
  if (line.ends_with(window::kOpenFolder))
    line.resize(line.size() - std::string_view(window::kOpenFolder).size());
  return line;
}

// Follows the engine's record until the download ends, telling each change on the way.
void Follow(window::Nimbo& nimbo, const DownloadSink& on_change) {
  node::Computer& pc = nimbo.pc;
  std::string host = pc.os.HostPath(databank::ResolvePath(pc.db, transfers::TransfersDatabank(pc)));
  size_t slash = host.find_last_of('/');
  platform::FolderWatch watch;
  std::string told;
  int64_t told_bytes = -1;
  while (!window::DownloadEnded(nimbo) && !platform::StopRequested()) {
    // Before the look, so that no change after it is missed.
    watch.WaitOn({{host.substr(0, slash), host.substr(slash + 1)}});
    window::FollowDownload(nimbo);
    if (window::DownloadEnded(nimbo)) return;  // the caller tells the end
    std::optional<transfers::Transfer> record;
    if (!nimbo.w.download.record.empty()) {
      record = transfers::FindTransfer(pc, nimbo.w.download.record);
    }
    std::string line = Said(nimbo.w);
    int64_t bytes = record ? record->bytes : -1;
    if (line != told || bytes != told_bytes) {
      on_change(line, record ? &*record : nullptr);
      told = line;
      told_bytes = bytes;
    }
    watch.Rest(kLongestRest);
  }
}

}  // namespace

TerminalDownloadEnd RunTerminalDownload(window::Nimbo& nimbo, HeadlessDesktop& desktop,
                                        const TerminalDownload& download,
                                        const DownloadSink& on_change) {
  window::LoadWithoutWindow(nimbo);
  window::Window& w = nimbo.w;
  if (!ChooseTarget(nimbo, download.target)) {
    return {false, false, download.target + " lies on no drive of this computer"};
  }
  nimbo.DLBox.xDownloadURL = download.url;
  // Asked for beforehand, the replacing holds for a file that appears while the file travels too.
  nimbo.DLBox.Replace = download.replace;
  std::string target = desktop::TargetPath(nimbo.DLBox, nimbo.pc.zelk);
  std::optional<platform::FileInfo> there = Look(nimbo.pc.os, target);
  bool existed = there && !there->is_folder;
  desktop.answers.push_back(download.replace ? platform::MessageAnswer::kYes
                                             : platform::MessageAnswer::kNo);
  bool asked = window::OnDownloadOk(nimbo);
  if (!asked) return {false, existed && !download.replace, Said(w)};
  // Without an engine the request waits in its folder for one to be started. The engine's lock
  // tells whether one runs, whatever the registry read at the click said.
  if (w.download.engine_missing && !status::FindRunningEngine(nimbo.pc.os)) {
    return {false, false, Said(w)};
  }
  // A file of this computer is copied at once.
  if (window::DownloadEnded(nimbo)) return {true, false, Said(w)};
  on_change(Said(w), nullptr);
  Follow(nimbo, on_change);
  // Only the line's own transfer, and only once its file was seen in place.
  return {w.download.arrived, false, Said(w)};
}

}  // namespace ui_headless
