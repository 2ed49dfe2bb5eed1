#include "messaging/download_target.h"

#include <vector>

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "platform/file_names.h"

namespace messaging {
namespace {

// The folders that only the system writes, by their Pathbook keys: as named, or the folder of the
// file named.
constexpr const char* kSystemFolderKeys[] = {"ZELK_COMM", "ORVC Spool", "ORVC Cluster Nodes",
                                             "Temporary path"};
constexpr const char* kSystemFileKeys[] = {"ORVC PO Input", "ORVC Transfers", "ORVC User messages",
                                           "STATUS", "ORVC Data variables"};

std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string{} : path.substr(0, cut);
}

// The virtual folders of the system on this computer: the installation, and wherever the Pathbook
// puts a folder or a queue of it. Read without the caches and the IO log: each download asks.
std::vector<std::string> SystemFolders(Zelk& zelk) {
  std::vector<std::string> folders = {"C:\\ORV"};
  std::map<std::string, std::string> pathbook = databank::PeekAll(zelk.io.db, databank::kPathbook);
  auto value = [&](const char* key) {
    auto it = pathbook.find(text::Upper(key));
    return it == pathbook.end() ? std::string{} : std::string(text::Trim(it->second));
  };
  for (const char* key : kSystemFolderKeys) folders.push_back(value(key));
  for (const char* key : kSystemFileKeys) folders.push_back(FolderOf(value(key)));
  for (const auto& [key, path] : pathbook) {
    if (text::Trim(key).ends_with(" INTERFACE")) folders.push_back(FolderOf(std::string(path)));
  }
  return folders;
}

// The host root stands for no folder of the system, whatever a Pathbook says.
bool Within(const std::string& host, const std::string& folder) {
  return folder != "/" && host.starts_with(folder) &&
         (host.size() == folder.size() || host[folder.size()] == '/');
}

// Why a download may not write in the folder, which really lies at `host`; empty when it may.
std::string SystemFolderRefusal(Zelk& zelk, const std::string& host, const std::string& name) {
  platform::Os& os = zelk.io.os;
  if (Within(host, os.prefix().root() + "/dosdevices")) {
    return "the drives of the computer are no folder to download into";
  }
  for (const std::string& folder : SystemFolders(zelk)) {
    if (folder.empty()) continue;
    std::optional<std::string> real;
    try {
      real = platform::ResolvedHostPath(os.HostPath(folder));
    } catch (const platform::FileError&) {
      continue;  // a text that names no folder of this computer holds nothing
    }
    if (real && Within(host, *real)) {
      return folder + " is a folder of the ORV system, where no download may write";
    }
  }
  std::optional<std::string> pathbook_folder =
      platform::ResolvedHostPath(FolderOf(os.HostPath(databank::kPathbook)));
  if (pathbook_folder && host == *pathbook_folder && text::EqualsIgnoreCase(name, "Pathbook")) {
    return std::string(databank::kPathbook) +
           " is the ORV system's, and no download may replace it";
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
  opened.refusal = SystemFolderRefusal(zelk, opened.folder->real_host_path(), opened.name);
  if (!opened.refusal.empty()) opened.folder.reset();
  return opened;
}

}  // namespace messaging
