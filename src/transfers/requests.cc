#include "transfers/requests.h"

#include "base/text.h"
#include "transfers/download_target.h"
#include "messaging/urls.h"
#include "messaging/zelk.h"
#include "status/registry.h"

namespace transfers {
// Requests are ZELK files and console entries: this room stands on messaging throughout.
using namespace messaging;

namespace {

// The computer and path of a request: as given, or (with kUrlAddress) out of the URL, which is
// split once for each, as the transfer service's log has always shown.
struct Address {
  std::string computer;
  std::string path;
};

Address AddressOf(Zelk& zelk, std::string_view computer, std::string_view path, int mode) {
  if (mode != kUrlAddress) return {std::string(computer), std::string(path)};
  LogZelk(zelk, " Analizing provided URL");
  std::string from_url_computer = AnalyzeUrl(zelk, path).Computer;
  return {from_url_computer, AnalyzeUrl(zelk, path).Path};
}

bool IsThisComputer(Zelk& zelk, std::string_view computer) {
  std::string_view trimmed = text::Trim(computer);
  return trimmed == "0.0.0.0" ||
         text::EqualsIgnoreCase(trimmed, text::Trim(status::RetrieveLocalID(zelk.io.status)));
}

bool Post(Zelk& zelk, std::string_view sending_process, std::string_view target,
          const std::string& text) {
  // Each line of the text is one field: a path with a line break in it (a hostile URL's) would
  // give the request a field of its own choosing, such as another target.
  for (size_t line = 0; line < text.size();) {
    size_t end = text.find("\r\n", line);
    if (end == std::string::npos) end = text.size();
    if (text.substr(line, end - line).find_first_of("\r\n") != std::string::npos) {
      LogZelk(zelk, " Refused: a path holds a line break");
      return false;
    }
    line = end + 2;
  }
  std::string process;
  return ZelkPost(zelk, sending_process, process, kNoProcess, target, text);
}

bool RequestAt(Zelk& zelk, const char* wish, const char* action, std::string_view sending_process,
               std::string_view computer_in, std::string_view path_in, int mode) {
  if (zelk.ZelkDirectory.empty()) ZelkLocate(zelk);
  LogZelk(zelk, wish);
  Address at = AddressOf(zelk, computer_in, path_in, mode);
  LogZelk(zelk, " ProcessName = [" + std::string(sending_process) + "]");
  LogZelk(zelk, " TargetComputer = [" + at.computer + "]");
  LogZelk(zelk, " Path = [" + at.path + "]");
  return Post(zelk, sending_process, at.computer,
              std::string("fteAction ") + action + "\r\nToPath " + at.path);
}

// A copy on this computer, made at once, where a download may write; a failure is logged with
// its reason and leaves no partial target behind.
bool CopyHere(Zelk& zelk, const std::string& source, const std::string& target, bool replace) {
  LogZelk(zelk, " File local, doing filecopy");
  DownloadTarget to = OpenDownloadTarget(zelk, target);
  if (!to.refusal.empty()) {
    LogZelk(zelk, " Filecopy failed: " + to.refusal);
    return false;
  }
  try {
    zelk.io.os.CopyInto(source, *to.folder, to.name, replace);
    return true;
  } catch (const platform::FileError& e) {
    LogZelk(zelk, std::string(" Filecopy failed: ") + e.what());
    return false;
  }
}

}  // namespace

bool RequestDirectoryList(Zelk& zelk, std::string_view sending_process, std::string_view computer,
                          std::string_view path, int mode) {
  return RequestAt(zelk, "Supposed to recieve directory list", "Call_Directory", sending_process,
                   computer, path, mode);
}

bool RequestDelete(Zelk& zelk, std::string_view sending_process, std::string_view computer,
                   std::string_view path, int mode) {
  bool sent =
      RequestAt(zelk, "Supposed to delete", "Delete", sending_process, computer, path, mode);
  LogZelk(zelk, " Delete requesting complete");
  return sent;
}

bool RequestUpload(Zelk& zelk, std::string_view sending_process, std::string_view computer_in,
                   std::string_view source, std::string_view target_in, int mode) {
  if (zelk.ZelkDirectory.empty()) ZelkLocate(zelk);
  LogZelk(zelk, "Supposed to upload");
  Address to = AddressOf(zelk, computer_in, target_in, mode);
  LogZelk(zelk, " ProcessName = [" + std::string(sending_process) + "]");
  LogZelk(zelk, " TargetComputer = [" + to.computer + "]");
  LogZelk(zelk, " FromPath = [" + std::string(source) + "]");
  LogZelk(zelk, " ToPath = [" + to.path + "]");
  bool done;
  if (IsThisComputer(zelk, to.computer)) {
    done = CopyHere(zelk, std::string(source), to.path, false);
  } else {
    LogZelk(zelk, " Uploading");
    done = Post(zelk, sending_process, to.computer,
                "fteAction Copy\r\nFromPath " + std::string(source) + "\r\nToPath " + to.path);
  }
  LogZelk(zelk, " Upload requesting complete");
  return done;
}

bool RequestDownload(Zelk& zelk, std::string_view sending_process, std::string_view computer_in,
                     std::string_view source_in, int mode, std::string_view target,
                     const DownloadTags& tags) {
  if (zelk.ZelkDirectory.empty()) ZelkLocate(zelk);
  LogZelk(zelk, "Supposed to download");
  Address from = AddressOf(zelk, computer_in, source_in, mode);
  LogZelk(zelk, " ProcessName = [" + std::string(sending_process) + "]");
  LogZelk(zelk, " TargetComputer = [" + from.computer + "]");
  LogZelk(zelk, " FromPath = [" + from.path + "]");
  LogZelk(zelk, " ToPath = [" + std::string(target) + "]");
  bool done;
  if (IsThisComputer(zelk, from.computer)) {
    done = CopyHere(zelk, from.path, std::string(target), tags.replace);
  } else {
    LogZelk(zelk, " Downloading");
    std::string text = "fteAction Copy\r\nFromName " + from.computer + "\r\nFromPath " + from.path +
                       "\r\nToPath " + std::string(target);
    if (!tags.request.empty()) text += std::string("\r\n") + kRequestLine + " " + tags.request;
    if (tags.replace) text += std::string("\r\n") + kReplaceLine + " Yes";
    if (!tags.resumes.empty()) text += std::string("\r\n") + kResumesLine + " " + tags.resumes;
    done = Post(zelk, sending_process, "[don't]", text);
  }
  LogZelk(zelk, " Download requesting complete");
  return done;
}

}  // namespace transfers
