/*
 * Decides which shared roots lie over a path by comparing text alone, without asking the file
 * system. RecordRoot and KeepRootsInUse change the roots of a Collection in memory, while
 * StoredRoots reads them from the numbered entries of a databank. RealRootsOver turns a virtual
 * path into the real places of the roots above it, and Within compares a real path with one such
 * place.
 */
#include "sharing/shared_roots.h"

#include <algorithm>

#include "base/text.h"
#include "databank/entries.h"
#include "messaging/urls.h"

namespace sharing {
namespace {

bool AtOrBeneath(std::string_view path, std::string_view folder, bool ignore_case) {
  // An empty folder covers nothing; without this test it would match the start of each path, and
  // back() below would have no character to read.
  if (folder.empty() || path.size() < folder.size()) return false;
  std::string_view head = path.substr(0, folder.size());
  if (ignore_case ? !text::EqualsIgnoreCase(head, folder) : head != folder) return false;
  // "C:\" holds everything on its drive; "C:\Music" holds "C:\Music\a" but not "C:\Musical".
  return path.size() == folder.size() || folder.back() == '\\' || path[folder.size()] == '\\';
}

}  // namespace

bool Covers(std::string_view root, std::string_view path) { return AtOrBeneath(path, root, true); }

bool Within(std::string_view real_path, std::string_view real_root) {
  return AtOrBeneath(real_path, real_root, false);
}

void RecordRoot(Collection& collection, SharedRoot root) {
  for (SharedRoot& known : collection.roots) {
    if (text::EqualsIgnoreCase(known.path, root.path)) {
      known.real = std::move(root.real);
      return;
    }
  }
  collection.roots.push_back(std::move(root));
}

void KeepRootsInUse(Collection& collection) {
  std::erase_if(collection.roots, [&](const SharedRoot& root) {
    return std::none_of(collection.entries.begin(), collection.entries.end(),
                        [&](const CollectionEntry& entry) {
                          return Covers(root.path, messaging::ParseUrl(entry.url).Path);
                        });
  });
}

std::vector<std::string> RealRootsOver(const std::vector<SharedRoot>& roots,
                                       std::string_view path) {
  std::vector<std::string> real;
  for (const SharedRoot& root : roots) {
    // Nested roots each count: with C:\Music and C:\Music\Live both shared, a file in Live yields
    // two real places.
    if (Covers(root.path, path)) real.push_back(root.real);
  }
  return real;
}

std::vector<SharedRoot> StoredRoots(databank::Store& db, const std::string& collection) {
  std::vector<SharedRoot> roots;
  for (int n = 1;; ++n) {
    std::string path = databank::Query(db, collection, "Shared root" + std::to_string(n));
    // The first missing path ends the list, so the numbering must have no gaps. A root without a
    // real place is left out, but reading goes on with the next number.
    if (path.empty()) break;
    std::string real = databank::Query(db, collection, "Real root" + std::to_string(n));
    if (!real.empty()) roots.push_back({std::move(path), std::move(real)});
  }
  return roots;
}

}  // namespace sharing
