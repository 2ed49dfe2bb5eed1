#include "transfers/download_target.h"

#include <vector>

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "platform/file_names.h"

namespace transfers {
// Requests are ZELK files and console entries: this room stands on messaging throughout.
using namespace messaging;

namespace {

// The folders that only the system writes, by their Pathbook keys, and the files of it that lie
// where other files may (a queue or a databank beside the user's own).
constexpr const char* kSystemFolderKeys[] = {"ZELK_COMM", "ORVC Spool", "ORVC Cluster Nodes",
                                             "Temporary path"};
constexpr const char* kSystemFileKeys[] = {"ORVC PO Input", "ORVC Transfers", "ORVC User messages",
                                           "STATUS", "ORVC Data variables"};

struct SystemPlaces {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};

// The system's places on this computer: the installation, and wherever the Pathbook puts a
// folder, a queue or a databank of it. Read without the caches and the IO log: each download
// asks.
SystemPlaces SystemPlacesOf(Zelk& zelk) {
  SystemPlaces places{{"C:\\ORV"}, {std::string(databank::kPathbook)}};
  std::map<std::string, std::string> pathbook = databank::PeekAll(zelk.io.db, databank::kPathbook);
  auto value = [&](const char* key) {
    auto it = pathbook.find(text::Upper(key));
    return it == pathbook.end() ? std::string{} : std::string(text::Trim(it->second));
  };
  for (const char* key : kSystemFolderKeys) places.folders.push_back(value(key));
  for (const char* key : kSystemFileKeys) places.files.push_back(value(key));
  for (const auto& [key, path] : pathbook) {
    if (text::Trim(key).ends_with(" INTERFACE")) places.files.emplace_back(text::Trim(path));
  }
  return places;
}

// The host root stands for no folder of the system, whatever a Pathbook says.
bool Within(const std::string& host, const std::string& folder) {
  return folder != "/" && host.starts_with(folder) &&
         (host.size() == folder.size() || host[folder.size()] == '/');
}

// Where the virtual path really lies; nothing for a text that names no place here.
std::optional<std::string> RealHostPath(platform::Os& os, const std::string& path) {
  try {
    return platform::ResolvedHostPath(os.HostPath(path));
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
}

// Why a download may not write the name in the folder, which really lies at `host`; empty when
// it may.
std::string SystemPlaceRefusal(Zelk& zelk, const std::string& host, const std::string& name) {
  platform::Os& os = zelk.io.os;
  if (Within(host, os.prefix().root() + "/dosdevices")) {
    return "the drives of the computer are no folder to download into";
  }
  SystemPlaces places = SystemPlacesOf(zelk);
  for (const std::string& folder : places.folders) {
    if (folder.empty()) continue;
    if (std::optional<std::string> real = RealHostPath(os, folder); real && Within(host, *real)) {
      return folder + " is a folder of the ORV system, where no download may write";
    }
  }
  for (const std::string& file : places.files) {
    std::string_view file_name = platform::LastName(file);
    if (file.empty() || !text::EqualsIgnoreCase(file_name, name)) continue;
    std::optional<std::string> real =
        RealHostPath(os, file.substr(0, file.size() - file_name.size()));
    if (real && host == *real) {
      return file + " is the ORV system's, and no download may replace it";
    }
  }
  return {};
}

}  // namespace

std::string DownloadName(std::string_view path) { return std::string(platform::LastName(path)); }

DownloadTarget OpenDownloadTarget(Zelk& zelk, std::string_view target) {
  DownloadTarget opened;
  opened.name = DownloadName(target);
  opened.refusal = platform::UnfitFileName(opened.name);
  if (!opened.refusal.empty()) return opened;
  std::string folder(target.substr(0, target.size() - opened.name.size()));
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (folder.empty()) {
    opened.refusal = "the target names no folder";
    return opened;
  }
  try {
    opened.folder.emplace(zelk.io.os.OpenFolder(folder));
  } catch (const platform::FileError& e) {
    opened.refusal = e.what();
    return opened;
  }
  opened.refusal = SystemPlaceRefusal(zelk, opened.folder->real_host_path(), opened.name);
  if (!opened.refusal.empty()) opened.folder.reset();
  return opened;
}

}  // namespace transfers
