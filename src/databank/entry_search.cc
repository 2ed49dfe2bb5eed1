/*
 * Finds databank entries by the text of a value, by a caller's own test or by line number, and
 * counts lines. The first two searches read the file on each call, while the line-number search
 * and the count try a cache first. A cached answer holds only for the same name and file stamp, so
 * a changed stamp makes it miss. Reading is done under a shared turn, and the stamp that goes into
 * a cache is the one taken inside that turn.
 */
#include "databank/entry_search.h"

#include "base/text.h"
#include "databank/file_copies.h"
#include "databank/io_log.h"
#include "databank/line_format.h"
#include "databank/paths.h"
#include "databank/swap.h"
#include "platform/line_reader.h"

namespace databank {
namespace {

// The stamp of a databank worth reading: an existing, non-empty file.
std::optional<Stamp> StampOfReadable(Store& db, const std::string& path) {
  // A path ending in a backslash names a folder, so it has no entries to read.
  if (path.empty() || path.back() == '\\') return std::nullopt;
  std::optional<Stamp> stamp = StampOf(db, path);
  if (!stamp || stamp->size == 0) return std::nullopt;
  return stamp;
}

}  // namespace

KeyFound LastKeyWhere(Store& db, std::string_view name,
                      const std::function<bool(std::string_view line)>& matches) {
  std::string path = ResolvePath(db, name);
  // The turn is stored in the result, so it passes to the caller with the key instead of ending
  // when this function returns.
  KeyFound found{TakeTurn(db, name, path, platform::LockKind::kShared)};
  std::optional<platform::FileInfo> info = db.os.Stat(path);
  if (info && !info->is_folder) {
    found.channel = ForEachLine(db, path, *info, [&](std::string_view line) {
      // There is no early stop, so a later match overwrites an earlier one: with A=red and then
      // B=dark red, a search for "red" gives B.
      if (matches(line)) found.key = KeyOfLine(line);
    });
  }
  return found;
}

std::string FindEntry(Store& db, std::string_view name, std::string_view text_in) {
  std::string_view wanted = text::Trim(text_in);
  KeyFound found = LastKeyWhere(db, name, [wanted](std::string_view line) {
    // Only the text after the first "=" is searched, so a match in the key alone does not count.
    size_t eq = line.find('=');
    return eq != std::string_view::npos && text::ContainsIgnoreCase(line.substr(eq + 1), wanted);
  });
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(name) + " serial " + std::to_string(found.channel) +
                          " FindEntry [" + std::string(text_in) + "] ==>> [" + found.key + "]");
  }
  return found.key;
}

DatabankEntry QueryByLineNumber(Store& db, std::string_view name, int32_t number) {
  std::string path = ResolvePath(db, name);
  std::optional<Stamp> stamp = StampOfReadable(db, path);
  if (!stamp) return {};
  if (!db.CachesOff) {
    const LineEntrySlot* hit = db.LineEntryCache.Find([&](const LineEntrySlot& slot) {
      return slot.name == name && slot.stamp == *stamp && slot.number == number;
    });
    if (hit) {
      if (db.IOLogOn) {
        LogDatabaseIO(db, "Database " + std::string(name) + " Query by linenumber [" +
                              std::to_string(number) + "] ==>> DeCached [" + hit->entry.key +
                              " = " + hit->entry.value + "]");
      }
      return hit->entry;
    }
  }
  DatabankEntry result;
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kShared);
  // A writer may have changed the file between the first stamp and the turn. Caching under the old
  // stamp would tie the new contents to the wrong state.
  stamp = StampOfReadable(db, path);
  if (!stamp) return {};
  platform::File file = db.os.OpenRead(path);
  int channel = file.channel();
  platform::LineReader reader(db.os, file);
  int32_t count = 0;
  bool found = false;
  bool last_empty = false;
  for (platform::Line line; reader.Next(line);) {
    ++count;
    last_empty = line.text.empty();
    // Numbers start at 1 and count lines without "=" too. For A=1, note, B=2, number 3 gives B,
    // while number 2 gives an empty entry after reading on to the end.
    if (count == number && line.text.find('=') != std::string_view::npos) {
      result = {std::string(KeyOfLine(line.text)), std::string(ValueOfLine(line.text))};
      found = true;
      break;
    }
  }
  db.os.Close(file);
  if (!db.CachesOff) {
    // The count goes into the cache under LineCount's own rule, so that LineCount gives the same
    // number whether or not a search by line number came first.
    if (!found) db.LineCountCache.Fill({std::string(name), *stamp, count - (last_empty ? 1 : 0)});
    // An empty result is cached as well, so asking again for a number past the end needs no second
    // read. The line count is filled only when nothing was found, because a hit stops reading
    // early.
    db.LineEntryCache.Fill({std::string(name), *stamp, number, result});
  }
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(name) + " serial " + std::to_string(channel) +
                          " QueryByLineNumber [" + std::to_string(number) + "] ==>> [" +
                          result.key + "=" + result.value + "]");
  }
  return result;
}

int32_t LineCount(Store& db, std::string_view name) {
  std::string path = ResolvePath(db, name);
  std::optional<Stamp> stamp = StampOfReadable(db, path);
  if (!stamp) return 0;
  if (!db.CachesOff) {
    const LineCountSlot* hit = db.LineCountCache.Find(
        [&](const LineCountSlot& slot) { return slot.name == name && slot.stamp == *stamp; });
    if (hit) return hit->count;
  }
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kShared);
  stamp = StampOfReadable(db, path);
  if (!stamp) return 0;
  platform::File file = db.os.OpenRead(path);
  int channel = file.channel();
  platform::LineReader reader(db.os, file);
  int32_t count = 0;
  bool last_empty = false;
  for (platform::Line line; reader.Next(line);) {
    ++count;
    last_empty = line.text.empty();
  }
  db.os.Close(file);
  // Just one empty last line is dropped: A=1 followed by two empty lines counts as 2.
  if (last_empty) --count;
  if (!db.CachesOff) db.LineCountCache.Fill({std::string(name), *stamp, count});
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(name) + " serial " + std::to_string(channel) +
                          "(number of lines) ==>> [" + std::to_string(count) + "]");
  }
  return count;
}

}  // namespace databank
