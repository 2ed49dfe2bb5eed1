#include "databank/whole_rewrite.h"

#include "databank/io_log.h"
#include "databank/paths.h"
#include "databank/swap.h"

namespace databank {
namespace {

std::string BytesOf(Store& db, const std::string& path) {
  std::optional<platform::FileInfo> info = db.os.Stat(path);
  return info && !info->is_folder ? db.os.ReadAll(path) : std::string();
}

}  // namespace

void RewriteWhole(Store& db, std::string_view name,
                  const std::function<std::string(std::string_view current)>& change) {
  std::string path = ResolvePath(db, name);
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kExclusive);
  std::string current = BytesOf(db, path);
  std::string next = change(current);
  if (next == current) {
    // A writer killed in the middle of its rewrite is gone for good: what it left is no one's.
    db.os.RemoveUnfinishedReplace(path);
    return;
  }
  // The new file gets an inode of its own, so no cache slot or kept copy of the old one holds.
  db.os.ReplaceFile(path, next);
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(name) + " RewriteWhole (" +
                          std::to_string(next.size()) + " bytes)");
  }
}

std::string ReadWhole(Store& db, std::string_view name) {
  std::string path = ResolvePath(db, name);
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kShared);
  return BytesOf(db, path);
}

}  // namespace databank
