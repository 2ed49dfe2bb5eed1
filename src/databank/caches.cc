/*
 * Turns file metadata into stamps that tell one state of a file from another, and empties the
 * result caches held in the Store. Readers compare a slot's stamp with the file's present one,
 * while the two clearing functions drop slots whatever their stamps say. SettledStamp resolves a
 * databank name itself; StampOf and FileStamp take a path already resolved.
 */
#include "databank/caches.h"

#include <algorithm>

#include "base/text.h"
#include "databank/paths.h"
#include "databank/store.h"

namespace databank {

std::string Stamp::Text() const {
  if (size < 0) return {};
  return std::to_string(size) + " " + std::to_string(modified_ns) + " " + std::to_string(inode);
}

std::optional<Stamp> StampOf(const std::optional<platform::FileInfo>& info) {
  if (!info || info->is_folder) return std::nullopt;
  return Stamp{info->size, info->modified_ns, info->inode};
}

std::optional<Stamp> StampOf(Store& db, std::string_view path) { return StampOf(db.os.Stat(path)); }

std::string FileStamp(Store& db, std::string_view path) {
  std::optional<Stamp> stamp = StampOf(db, path);
  return stamp ? stamp->Text() : std::string{};
}

std::optional<Stamp> SettledStamp(Store& db, std::string_view name) {
  if (text::Trim(name).empty()) return std::nullopt;
  // Taken before the look: a change after it gets a later time than one more than settle_ns older.
  int64_t now = db.os.WallNanoseconds();
  std::optional<platform::FileInfo> info = db.os.Stat(ResolvePath(db, name));
  if (!info) return Stamp{};
  if (info->is_folder) return std::nullopt;
  // The later of the two times counts, so a file given an old write time still has to settle. With
  // settle_ns 20 and a last change at 100, a look at 120 gives nothing and one at 121 gives the
  // stamp.
  if (now - std::max(info->changed_ns, info->modified_ns) <= db.Copies.settle_ns)
    return std::nullopt;
  return StampOf(info);
}

namespace {

template <class Slot, class Named>
void ClearWhere(Cache<Slot>& cache, Named named) {
  for (Slot& slot : cache.slots) {
    // An empty slot has stamp size -1, which Find skips; the rotation index stays where it was.
    if (named(slot)) slot = Slot{};
  }
}

}  // namespace

void Uncache(Store& db, std::string_view text_in) {
  std::string t = text::Upper(text::Trim(text_in));
  auto is = [&t](std::string_view field) { return text::Upper(text::Trim(field)) == t; };
  auto path_or_key = [&](const ValueSlot& s) { return is(s.path) || is(s.key); };
  ClearWhere(db.ReadCache, path_or_key);
  ClearWhere(db.WriteCache, path_or_key);
  ClearWhere(db.LineEntryCache,
             [&](const LineEntrySlot& s) { return is(s.name) || is(s.entry.key); });
  ClearWhere(db.SerialCache, [&](const SerialSlot& s) { return is(s.name) || is(s.prefix); });
  ClearWhere(db.LineCountCache, [&](const LineCountSlot& s) { return is(s.name); });
}

// Unlike Uncache, this also puts each rotation index back to 0.
void ClearCaches(Store& db) {
  db.ReadCache = {};
  db.WriteCache = {};
  db.SerialCache = {};
  db.LineCountCache = {};
  db.LineEntryCache = {};
}

}  // namespace databank
