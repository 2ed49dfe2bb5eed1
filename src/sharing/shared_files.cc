#include "sharing/shared_files.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "messaging/urls.h"
#include "status/registry.h"
#include "window/dates.h"

namespace sharing {
namespace {

// Where the search program keeps its collection when C:\Pathbook names no other place: in its
// program folder, which may not be there yet when Kestrix comes first.
constexpr const char* kDefaultFolder = "C:\\ORV\\Nimbo";
constexpr const char* kDefaultFileData = "C:\\ORV\\Nimbo\\Nimbo.dat";
const char* const kSeries[] = {"FileName", "Describtion", "Size", "Modified"};

std::string FileData(node::Computer& pc) {
  std::string path = databank::Query(pc.db, databank::kPathbook, "Nimbo file data");
  if (path.empty()) {
    path = kDefaultFileData;
    pc.os.CreateFolders(kDefaultFolder);
    databank::Set(pc.db, databank::kPathbook, "Nimbo file data", path);
  }
  return path;
}

int64_t Count(std::string_view text) {
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string ModifiedText(const platform::FileInfo& info) {
  return window::SystemDateText(window::DateTimeOf(platform::LocalMomentOf(info.modified_ns)));
}

void WriteEntry(node::Computer& pc, const std::string& data, int number, const SharedFile& file) {
  std::string n = std::to_string(number);
  databank::Set(pc.db, data, "FileName" + n, file.url);
  databank::Set(pc.db, data, "Describtion" + n, file.description);
  databank::Set(pc.db, data, "Size" + n, std::to_string(file.size));
  databank::Set(pc.db, data, "Modified" + n, file.modified);
}

// One call of AddShared: the files and folders it is given, folders walked to the bottom.
class Adding {
 public:
  Adding(node::Computer& pc, const std::string& description,
         const std::function<bool(const AddProgress&)>& progress)
      : pc_(pc),
        data_(FileData(pc)),
        me_(status::RetrieveLocalID(pc.status)),
        description_(description),
        progress_(progress) {
    std::vector<SharedFile> shared = ListShared(pc);
    next_ = static_cast<int>(shared.size()) + 1;
    for (const SharedFile& file : shared) known_.insert(text::Upper(file.url));
  }

  // False once the walk has been cancelled.
  bool Take(const std::string& path) {
    std::optional<platform::FileInfo> info = pc_.os.Stat(path);
    if (!info) {
      outcome.problems.push_back("no such file or folder: " + path);
      return true;
    }
    return info->is_folder ? TakeFolder(path, *info) : TakeFile(path, *info);
  }

  AddOutcome outcome;

 private:
  bool TakeFolder(const std::string& folder, const platform::FileInfo& info) {
    // A link back up the tree would lead round for ever.
    if (!walked_.insert(info.inode).second) return true;
    std::vector<std::string> names;
    try {
      names = pc_.os.ListFolder(folder);
    } catch (const platform::FileError& e) {
      outcome.problems.push_back(e.what());
      return true;
    }
    // A folder's own files come before those of its folders, each by name whatever its case.
    std::string base = text::EndsWith(folder, "\\") ? folder : folder + "\\";
    std::vector<std::tuple<bool, std::string, std::string>> entries;
    for (const std::string& name : names) {
      std::optional<platform::FileInfo> entry = pc_.os.Stat(base + name);
      entries.emplace_back(entry && entry->is_folder, text::Upper(name), base + name);
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [is_folder, key, path] : entries) {
      if (!Take(path)) return false;
    }
    return true;
  }

  bool TakeFile(const std::string& path, const platform::FileInfo& info) {
    ++seen_.files_seen;
    seen_.current = path;
    if (progress_ && !progress_(seen_)) {
      outcome.cancelled = true;
      return false;
    }
    std::string url = "orv://" + me_ + "/" + path;
    if (!known_.insert(text::Upper(url)).second) {
      ++outcome.already_shared;
      return true;
    }
    SharedFile file;
    file.url = url;
    file.description = description_;
    file.size = info.size;
    file.modified = ModifiedText(info);
    WriteEntry(pc_, data_, next_++, file);
    ++outcome.added;
    return true;
  }

  node::Computer& pc_;
  std::string data_;
  std::string me_;
  const std::string& description_;
  const std::function<bool(const AddProgress&)>& progress_;
  int next_ = 1;
  std::set<std::string> known_;  // upper-case URLs: paths name files whatever their case
  std::set<uint64_t> walked_;
  AddProgress seen_;
};

}  // namespace

std::vector<SharedFile> ListShared(node::Computer& pc) {
  std::string data = FileData(pc);
  std::vector<SharedFile> files;
  for (int number = 1;; ++number) {
    std::string n = std::to_string(number);
    std::string url = databank::Query(pc.db, data, "FileName" + n);
    if (url.empty()) break;
    SharedFile file;
    file.number = number;
    file.url = url;
    file.path = messaging::AnalyzeUrl(pc.zelk, url).Path;
    file.description = databank::Query(pc.db, data, "Describtion" + n);
    file.size = Count(databank::Query(pc.db, data, "Size" + n));
    file.modified = databank::Query(pc.db, data, "Modified" + n);
    file.missing = file.path.empty() || !pc.os.IsFile(file.path);
    files.push_back(std::move(file));
  }
  return files;
}

AddOutcome AddShared(node::Computer& pc, const std::vector<std::string>& paths,
                     const std::string& description,
                     const std::function<bool(const AddProgress&)>& progress) {
  Adding adding(pc, description, progress);
  for (const std::string& path : paths) {
    if (!adding.Take(path)) break;
  }
  return adding.outcome;
}

int RemoveShared(node::Computer& pc, const std::vector<std::string>& paths_or_urls) {
  std::set<std::string> gone;
  for (const std::string& name : paths_or_urls) gone.insert(text::Upper(name));
  std::vector<SharedFile> shared = ListShared(pc);
  std::vector<SharedFile> kept;
  for (const SharedFile& file : shared) {
    if (!gone.contains(text::Upper(file.url)) && !gone.contains(text::Upper(file.path))) {
      kept.push_back(file);
    }
  }
  int removed = static_cast<int>(shared.size() - kept.size());
  if (removed == 0) return 0;
  // Written again in their order, so that the numbers stay without gaps.
  std::string data = FileData(pc);
  for (const char* series : kSeries) databank::RemoveAllSerials(pc.db, data, series);
  for (size_t i = 0; i < kept.size(); ++i) WriteEntry(pc, data, static_cast<int>(i) + 1, kept[i]);
  return removed;
}

void DescribeShared(node::Computer& pc, int number, const std::string& description) {
  std::string data = FileData(pc);
  std::string n = std::to_string(number);
  if (databank::Query(pc.db, data, "FileName" + n).empty()) return;
  databank::Set(pc.db, data, "Describtion" + n, description);
}

RescanOutcome RescanShared(node::Computer& pc) {
  std::string data = FileData(pc);
  RescanOutcome outcome;
  for (const SharedFile& file : ListShared(pc)) {
    std::optional<platform::FileInfo> info = pc.os.Stat(file.path);
    if (file.missing || !info) {
      ++outcome.missing;
      continue;
    }
    std::string modified = ModifiedText(*info);
    if (info->size == file.size && modified == file.modified) continue;
    std::string n = std::to_string(file.number);
    databank::Set(pc.db, data, "Size" + n, std::to_string(info->size));
    databank::Set(pc.db, data, "Modified" + n, modified);
    ++outcome.updated;
  }
  return outcome;
}

}  // namespace sharing
