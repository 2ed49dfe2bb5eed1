/*
 * Creates a databank with its flag and stamp, or adds whichever an existing file lacks, and
 * deletes one either by removing the file or by changing its flag. The choice rests on the
 * databank's own "Unreal delete" entry, where "yes" in any letter case keeps the file.
 */
#include "databank/flags.h"

#include "base/text.h"
#include "databank/entries.h"
#include "databank/log_record.h"
#include "databank/paths.h"
#include "databank/swap.h"

namespace databank {

void EnsureDatabank(Store& db, std::string_view name) {
  std::string path = ResolvePath(db, name);
  if (path.empty() || path.back() == '\\') return;
  std::optional<platform::FileInfo> info = db.os.Stat(path);
  if (info && info->is_folder) return;
  if (!info) {
    platform::Moment now = db.os.Now();
    // The flag's value leaves 8 bytes of room (" EXISTS!"), so either flag fits in place later.
    std::string lines =
        "INTERNAL FLAG = EXISTS!\r\nTDS = " + TimeText(now) + " " + DateText(now) + "\r\n";
    platform::File file = db.os.OpenAppend(path);
    db.os.Append(file, lines);
    db.os.Close(file);
    return;
  }
  // Comes from the look taken before the Set calls below, which themselves change the last-write
  // time.
  platform::Moment written = platform::LocalMomentOf(info->modified_ns);
  if (Query(db, name, "TDS").empty()) {
    Set(db, name, "TDS", DateText(written) + " " + TimeText(written));
  }
  // This also brings back a databank marked DELETED!, as any other value is replaced.
  if (Query(db, name, "INTERNAL FLAG") != "EXISTS!") Set(db, name, "INTERNAL FLAG", "EXISTS!");
}

void DeleteDatabank(Store& db, std::string_view name) {
  std::string path = ResolvePath(db, name);
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kExclusive);
  if (!db.os.IsFile(path)) return;
  if (text::Upper(Query(db, name, "Unreal delete")) == "YES") {
    Set(db, name, "INTERNAL FLAG", "DELETED!");
  } else {
    db.os.Remove(path);
  }
}

}  // namespace databank
