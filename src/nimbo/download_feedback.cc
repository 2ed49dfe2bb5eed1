/*
 * Checks a chosen download, hands it to the dialog's OK and then reports its fate on the bottom
 * line. OnDownloadOk fills the window's DownloadFollow, and each FollowDownload call finds the
 * matching transfer record through it and rewrites the line until the download has ended. The
 * field w.followed decides whether the line belongs to a download at all, so a refusal resets it
 * to keep later ticks from overwriting the message. OnFeedbackClick acts only after TellArrival
 * has marked the file as in place.
 */
#include "nimbo/download_feedback.h"

#include <charconv>
#include <optional>

#include "base/text.h"
#include "databank/entries.h"
#include "nimbo/download_dialog.h"
#include "transfers/download_target.h"
#include "messaging/urls.h"
#include "platform/file_error.h"
#include "platform/file_names.h"
#include "platform/random_id.h"
#include "status/registry.h"
#include "transfers/transfer_list.h"
#include "nimbo/search_feedback.h"

namespace window {
namespace {

constexpr const char* kLastFolderKey = "Last download folder";
constexpr const char* kDownloads = "C:\\Downloads";
constexpr const char* kNothingSelected = "Nothing to download: click a result first";

// The name of the file a URL names; empty when it names none.
std::string FileName(Nimbo& nimbo, const std::string& url) {
  if (text::Trim(url).empty()) return {};
  return transfers::DownloadName(messaging::AnalyzeUrl(nimbo.pc.zelk, url).Path);
}

// Why there is no file to download: no row chosen, or one whose address names no computer to
// fetch it from, or no file of it (a folder, such as orv://PC2/C:\Music\).
std::string NothingToDownload(const std::string& url) {
  if (text::Trim(url).empty()) return kNothingSelected;
  std::string shown(text::Trim(url));
  if (messaging::ParseUrl(shown).Computer.empty()) {
    return "Nothing to download: " + shown + " names no computer to fetch it from";
  }
  return "Nothing to download: " + shown + " names no file, only a folder";
}

bool IsFolder(platform::Os& os, const std::string& path) {
  try {
    std::optional<platform::FileInfo> info = os.Stat(path);
    return info && info->is_folder;
  } catch (const platform::FileError&) {
    return false;  // a text that names no file on this computer
  }
}

bool OfThisComputer(Nimbo& nimbo, const std::string& url) {
  std::string computer = messaging::AnalyzeUrl(nimbo.pc.zelk, url).Computer;
  return computer == "0.0.0.0" ||
         text::EqualsIgnoreCase(computer, status::RetrieveLocalID(nimbo.pc.status));
}

int32_t RecordNumber(const std::string& id) {
  int32_t number = 0;
  // Reads the leading digits only, and the number stays 0 when there are none or the value does
  // not fit.
  std::from_chars(id.data(), id.data() + id.size(), number);
  return number;
}

// The engine's record of the followed download: the one that carries its request id, whatever
// other downloads of the same file run beside it.
std::optional<transfers::Transfer> RecordOf(Nimbo& nimbo, DownloadFollow& download) {
  // Once the record is known it is looked up directly; the scan below runs only until the first
  // match, whose id is kept in the follow state.
  if (!download.record.empty()) return transfers::FindTransfer(nimbo.pc, download.record);
  for (transfers::Transfer& transfer : transfers::ListTransfers(nimbo.pc)) {
    // Relies on the list running from the highest number down: with records_before at 7, records 9
    // and 8 are looked at and 7 ends the scan.
    if (RecordNumber(transfer.id) <= download.records_before) break;
    if (!transfer.upload && transfer.request == download.request) {
      download.record = transfer.id;
      return transfer;
    }
  }
  return std::nullopt;
}

// Says where the file went, and offers to show its folder: the bottom line is then a link.
void TellArrival(Window& w) {
  w.download.arrived = true;
  SetFeedback(w, "Downloaded " + w.download.name + " to " + w.download.target + kOpenFolder,
              kBlack);
  // SetFeedback takes the underline away, so it has to be set after that call.
  w.lFeedback.underline = true;
}

}  // namespace

bool RefuseDownloadOfNothing(Nimbo& nimbo) {
  const std::string& url = nimbo.w.lURL.caption;
  if (!FileName(nimbo, url).empty()) return false;
  nimbo.w.followed = Followed::kNothing;
  SetFeedback(nimbo.w, NothingToDownload(url), kRed);
  return true;
}

std::string StartFolder(Nimbo& nimbo) {
  platform::Os& os = nimbo.pc.os;
  std::string last(
      text::Trim(databank::Peek(nimbo.pc.db, nimbo.w.SettingsDatabank, kLastFolderKey)));
  if (!last.empty() && IsFolder(os, last)) return last;
  if (IsFolder(os, kDownloads)) return kDownloads;
  std::string home = os.EnvironmentVariable("HOME");
  if (!home.empty() && IsFolder(os, home + "\\Downloads")) return home + "\\Downloads";
  return kDownloads;
}

bool OnDownloadOk(Nimbo& nimbo) {
  Window& w = nimbo.w;
  desktop::DownloadDialog& dialog = nimbo.DLBox;
  platform::Os& os = nimbo.pc.os;
  // Stops following an earlier download first, so that its progress cannot replace a refusal given
  // below.
  w.followed = Followed::kNothing;
  // A copy, because both OnOkClick and OnCancelClick clear the dialog's URL while the messages and
  // the follow state still need it.
  std::string url = dialog.xDownloadURL;
  std::string name = FileName(nimbo, url);
  if (name.empty()) {
    SetFeedback(w, NothingToDownload(url), kRed);
    desktop::OnCancelClick(dialog);
    return false;
  }
  std::string folder = desktop::TargetFolder(dialog);
  std::string target = desktop::TargetPath(dialog, nimbo.pc.zelk);
  // The name came from another computer: it is not shown until it is found fit to show.
  if (std::string unfit = platform::UnfitFileName(transfers::DownloadName(target));
      !unfit.empty()) {
    SetFeedback(w, "Cannot download this file: " + unfit, kRed);
    // Another folder would not cure an unfit name, so the dialog closes here, whereas the folder
    // failures below leave it open.
    desktop::OnCancelClick(dialog);
    return false;
  }
  std::optional<platform::FileInfo> existing;
  try {
    // The folder must exist before the target is examined; a failure of either step ends in the
    // same message.
    if (!IsFolder(os, folder)) os.CreateFolders(folder);
    existing = os.Stat(target);
  } catch (const platform::FileError& e) {
    SetFeedback(w, "Cannot download into " + folder + ": " + platform::ShownText(e), kRed);
    return false;
  }
  // Tested before the replace question, so that the user is not asked about a target that would be
  // refused anyway.
  if (transfers::DownloadTarget to = transfers::OpenDownloadTarget(nimbo.pc.zelk, target);
      !to.refusal.empty()) {
    SetFeedback(w, "Cannot download " + name + ": " + to.refusal, kRed);
    return false;
  }
  if (existing && existing->is_folder) {
    SetFeedback(w,
                "Cannot download " + name + " into " + folder + ": a folder of that name is there",
                kRed);
    return false;
  }
  if (existing) {
    platform::MessageAnswer answer = os.desktop().ShowMessageBox(
        {kApplication, target + " exists already. Replace it with the downloaded file?",
         platform::MessageIcon::kQuestion, platform::MessageButtons::kYesNo});
    if (answer != platform::MessageAnswer::kYes) {
      SetFeedback(w, "Download of " + name + " not started: " + target + " was kept", kBlack);
      desktop::OnCancelClick(dialog);
      return false;
    }
    // Set only after a Yes; OnOkClick passes it on with the request and then resets it.
    dialog.Replace = true;
  }
  // Stored once the checks have passed but before the request, so the folder is remembered even if
  // the request then fails.
  databank::Set(nimbo.pc.db, w.SettingsDatabank, kLastFolderKey, folder);

  bool here = OfThisComputer(nimbo, url);
  // Must be read before the request is made: a count that already included the new record would
  // make RecordOf stop before reaching it.
  int32_t records = transfers::LastTransferNumber(nimbo.pc);
  std::string request = platform::RandomId();
  bool asked = desktop::OnOkClick(dialog, nimbo.pc.zelk, request);
  w.followed = Followed::kDownload;
  // A failed request or a local copy counts as ended at once, since there is no transfer left to
  // follow. The branches below read or change this state, so it is filled before them.
  w.download =
      DownloadFollow{url, name, folder, target, records, request, {}, !asked || here, false};
  if (!asked) {
    SetFeedback(
        w,
        "Download of " + name + " failed: " +
            (here ? "the file could not be copied" : "the transfer service could not be asked"),
        kRed);
  } else if (here) {
    TellArrival(w);
  } else if (!EngineRuns(nimbo)) {
    // The download has not ended, so FollowDownload keeps looking and clears this mark as soon as
    // a record turns up.
    w.download.engine_missing = true;
    SetFeedback(w, "Download of " + name + " waits: " + kNoEngine, kRed);
  } else {
    SetFeedback(w, "Downloading " + name + " to " + folder + ": asked for", kBlack);
  }
  return asked;
}

void FollowDownload(Nimbo& nimbo) {
  Window& w = nimbo.w;
  DownloadFollow& download = w.download;
  if (w.followed != Followed::kDownload || download.ended) return;
  std::optional<transfers::Transfer> record = RecordOf(nimbo, download);
  // Without a record there is no news, and the line keeps what OnDownloadOk wrote.
  if (!record) return;
  download.engine_missing = false;
  const std::string& state = record->state;
  // Has to come before the plain "done" case, which would otherwise announce an arrival and offer
  // the folder for a file that is not there.
  if (state == "done" && !nimbo.pc.os.IsFile(record->to)) {
    // Done, but not here: whatever took the file away, the user must not look for it there.
    SetFeedback(w, "Download of " + download.name + " failed: " + record->to + " is not there",
                kRed);
  } else if (state == "done") {
    TellArrival(w);
  } else if (state.starts_with("failed")) {
    // The word "failed" has six letters, so a state of "failed: disk full" adds ": disk full" to
    // the message.
    SetFeedback(w, "Download of " + download.name + " failed" + state.substr(6), kRed);
  } else if (state == "cancelled") {
    SetFeedback(w, "Download of " + download.name + " cancelled", kBlack);
  } else {
    // Whole percent, rounded down: 999 of 1000 bytes show as 99%. A size of 0 gives no percentage,
    // which also avoids dividing by zero.
    std::string progress =
        record->size > 0 ? std::to_string(record->bytes * 100 / record->size) + "%" : "asked for";
    if (!record->waiting.empty()) progress += ", " + record->waiting;
    SetFeedback(w, "Downloading " + download.name + " to " + download.folder + ": " + progress,
                kBlack);
    // Still under way, so it leaves before the end mark below and the next call reports again.
    return;
  }
  download.ended = true;
}

void OnFeedbackClick(Nimbo& nimbo) {
  Window& w = nimbo.w;
  if (w.followed != Followed::kDownload || !w.download.arrived) return;
  std::string host = nimbo.pc.os.HostPath(w.download.folder);
  if (!nimbo.pc.os.desktop().OpenFolder(host)) {
    SetFeedback(w,
                "Could not open the folder " + host + ": no program of this desktop opens folders",
                kRed);
  }
}

bool DownloadEnded(const Nimbo& nimbo) {
  return nimbo.w.followed != Followed::kDownload || nimbo.w.download.ended;
}

bool DownloadMoves(const Nimbo& nimbo) {
  return !DownloadEnded(nimbo) && !nimbo.w.download.engine_missing;
}

}  // namespace window
