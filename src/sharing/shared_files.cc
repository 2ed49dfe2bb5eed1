#include "sharing/shared_files.h"

#include <charconv>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "databank/whole_rewrite.h"
#include "dates/date_forms.h"
#include "messaging/urls.h"
#include "sharing/collection_databank.h"
#include "sharing/file_walk.h"
#include "sharing/served_files.h"
#include "sharing/shared_roots.h"
#include "status/registry.h"

namespace sharing {
namespace {

constexpr const char* kFileDataKey = "Nimbo file data";
constexpr size_t kProgressEvery = 256;

// The databank named in C:\Pathbook, else the window program's default, stored for every program.
std::string FileDataDatabank(node::Computer& pc) {
  std::string name = databank::Query(pc.db, databank::kPathbook, kFileDataKey);
  if (name.empty()) {
    name = kDefaultFileDataDatabank;
    databank::Set(pc.db, databank::kPathbook, kFileDataKey, name);
  }
  return name;
}

std::string StoredDate(const platform::FileInfo& info) {
  return dates::SystemDateText(dates::DateTimeOf(platform::LocalMomentOf(info.modified_ns)));
}

int64_t StoredSize(std::string_view text) {
  std::string_view digits = text::Trim(text);
  int64_t size = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), size);
  return size;
}

bool HasOurComputer(const messaging::UrlRecord& url, const std::string& me) {
  return text::EqualsIgnoreCase(text::Trim(url.Computer), text::Trim(me));
}

// Whether the path is one of the given (upper-cased) paths or lies beneath one of them.
bool AtOrBeneath(const std::string& path, const std::unordered_set<std::string>& given) {
  std::string upper = text::Upper(path);
  if (given.contains(upper)) return true;
  for (size_t at = upper.find('\\'); at != std::string::npos; at = upper.find('\\', at + 1)) {
    // "C:\" is the folder of the drive's root; "C:\Music" the folder above "C:\Music\a.mp3".
    if (given.contains(upper.substr(0, at == 2 ? 3 : at))) return true;
  }
  return false;
}

}  // namespace

SharedListing InspectShared(node::Computer& pc) {
  Collection collection = ReadCollection(pc.db, FileDataDatabank(pc));
  SharedListing listing;
  listing.problems = std::move(collection.problems);
  for (CollectionEntry& entry : collection.entries) {
    SharedFile& file = listing.files.emplace_back();
    file.number = static_cast<int>(listing.files.size());
    file.path = messaging::ParseUrl(entry.url).Path;
    file.url = std::move(entry.url);
    file.description = std::move(entry.description);
    file.size = StoredSize(entry.size);
    file.modified = std::move(entry.modified);
    file.missing = entry.missing;
  }
  return listing;
}

std::vector<SharedFile> ListShared(node::Computer& pc) { return InspectShared(pc).files; }

AddOutcome AddShared(node::Computer& pc, const std::vector<std::string>& paths,
                     const std::string& description,
                     const std::function<bool(const AddProgress&)>& progress) {
  return AddShared(
      pc, paths, [&](const std::string&) { return description; }, progress);
}

AddOutcome AddShared(node::Computer& pc, const std::vector<std::string>& paths,
                     const Describer& describe,
                     const std::function<bool(const AddProgress&)>& progress) {
  AddOutcome outcome;
  std::string me = status::RetrieveLocalID(pc.status);
  if (text::Trim(me).empty()) {
    outcome.problems.push_back(
        "this computer has no Local ID in its STATUS databank, so its files have no URL (orv "
        "init names the computer)");
    return outcome;
  }
  std::string name = FileDataDatabank(pc);
  // What is shared already is only counted, so that sharing a tree again costs no more than
  // walking it.
  CollectionScan scan = ScanCollection(pc.db, name);
  const SharedUrls& known = scan.urls;
  std::vector<CollectionEntry> found;
  AddProgress seen;
  auto visit = [&](const std::string& path, const platform::FileInfo& info) {
    std::string url = messaging::ComposeUrl(me, path);
    if (known.contains(UrlIdentity(url))) {
      ++outcome.already_shared;
    } else {
      found.push_back(
          {std::move(url), describe(path), std::to_string(info.size), StoredDate(info), false});
    }
    if (++seen.files_seen % kProgressEvery != 0 || !progress) return true;
    seen.current = path;
    return progress(seen);
  };
  WalkReport walked;
  outcome.cancelled = !WalkFiles(pc.os, paths, visit, walked);
  outcome.problems = std::move(walked.problems);
  outcome.skipped = walked.skipped;
  outcome.refused = walked.refused;
  if (found.empty() && outcome.already_shared == 0) return outcome;

  // The collection may be the first file of the window program's folder.
  std::string path = databank::ResolvePath(pc.db, name);
  if (size_t folder_end = path.find_last_of('\\'); folder_end != std::string::npos) {
    pc.os.CreateFolders(path.substr(0, folder_end));
  }
  // The walk took place outside the writers' turn; what is shared is decided in it.
  AddedToCollection added =
      AddToCollection(pc.db, name, std::move(scan), std::move(found), std::move(walked.roots));
  outcome.added = added.added;
  outcome.already_shared += added.already_shared;
  outcome.problems.insert(outcome.problems.end(), added.problems.begin(), added.problems.end());
  return outcome;
}

int RemoveShared(node::Computer& pc, const std::vector<std::string>& paths_or_urls) {
  std::unordered_set<std::string> urls;
  std::unordered_set<std::string> paths;
  for (const std::string& given : paths_or_urls) {
    if (text::EqualsIgnoreCase(text::Trim(given).substr(0, 6), "orv://")) {
      urls.insert(UrlIdentity(given));
    } else if (std::optional<std::string> path = ToVirtualPath(pc.os, given)) {
      paths.insert(text::Upper(*path));
    }
  }
  int removed = 0;
  ChangeCollection(pc.db, FileDataDatabank(pc), [&](Collection& collection) {
    std::erase_if(collection.entries, [&](const CollectionEntry& entry) {
      bool goes = urls.contains(UrlIdentity(entry.url)) ||
                  AtOrBeneath(messaging::ParseUrl(entry.url).Path, paths);
      removed += goes ? 1 : 0;
      return goes;
    });
  });
  return removed;
}

void DescribeShared(node::Computer& pc, int number, const std::string& description) {
  ChangeCollection(pc.db, FileDataDatabank(pc), [&](Collection& collection) {
    if (number < 1 || static_cast<size_t>(number) > collection.entries.size()) {
      throw std::out_of_range("no shared file has the number " + std::to_string(number) + ": " +
                              std::to_string(collection.entries.size()) + " are shared");
    }
    collection.entries[static_cast<size_t>(number) - 1].description = description;
  });
}

RescanOutcome RescanShared(node::Computer& pc) {
  std::string me = status::RetrieveLocalID(pc.status);
  std::string name = FileDataDatabank(pc);
  // A look at every file takes a while: it is taken outside the writers' turn, and what it found
  // is written in the turn to the entries still there. A file counts as there when it could be
  // served: a FIFO, or a link out of what was shared, is as good as gone.
  Collection read = ReadCollection(pc.db, name);
  std::unordered_map<std::string, std::optional<platform::FileInfo>> looks;
  for (const CollectionEntry& entry : read.entries) {
    messaging::UrlRecord url = messaging::ParseUrl(entry.url);
    if (!HasOurComputer(url, me) || url.Path.empty()) continue;
    std::optional<platform::FileInfo> info;
    if (WhyNotServed(pc.os, ServingBounds(pc.os, read.roots, url.Path), url.Path).empty()) {
      info = pc.os.Stat(url.Path);
    }
    looks[UrlIdentity(entry.url)] = info;
  }
  RescanOutcome outcome;
  ChangeCollection(pc.db, name, [&](Collection& collection) {
    for (CollectionEntry& entry : collection.entries) {
      auto look = looks.find(UrlIdentity(entry.url));
      if (look == looks.end()) continue;
      const std::optional<platform::FileInfo>& info = look->second;
      if (!info) {
        // Its last size and date stay, as the window shows a file that has gone.
        entry.missing = true;
        ++outcome.missing;
        continue;
      }
      std::string size = std::to_string(info->size);
      std::string modified = StoredDate(*info);
      if (entry.missing || entry.size != size || entry.modified != modified) {
        entry = {entry.url, entry.description, size, modified, false};
        ++outcome.updated;
      }
    }
  });
  return outcome;
}

}  // namespace sharing
