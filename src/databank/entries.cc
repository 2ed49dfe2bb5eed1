#include "databank/entries.h"

#include <optional>

#include "base/text.h"
#include "databank/io_log.h"
#include "databank/line_format.h"
#include "databank/paths.h"
#include "databank/swap.h"
#include "platform/line_reader.h"

namespace databank {
namespace {

// The first entry of a file with a given key, where it lies, and how the file ended when no
// entry matched.
struct Scan {
  int channel = 0;
  bool found = false;
  int64_t start = 0;
  size_t length = 0;
  size_t equals = 0;  // 0-based position of the first "=" in the line
  std::string value;  // trimmed
  bool ended_with_line_end = true;
};

Scan ScanForKey(Store& db, std::string_view path, std::string_view key) {
  Scan scan;
  platform::File file = db.os.OpenRead(path);
  scan.channel = file.channel();
  platform::LineReader reader(db.os, file);
  KeyMatcher matcher(key);
  for (platform::Line line; reader.Next(line);) {
    if (!matcher.Matches(line.text)) continue;
    scan.found = true;
    scan.start = line.start;
    scan.length = line.text.size();
    scan.equals = line.text.find('=');
    scan.value = text::Trim(line.text.substr(scan.equals + 1));
    return scan;
  }
  scan.ended_with_line_end = reader.EndedWithLineEnd();
  return scan;
}

bool WriteCacheOn(const Store& db) { return !db.CachesOff && !db.WriteCachesOff; }

bool NamesRealPath(std::string_view path) {
  std::string_view trimmed = text::Trim(path);
  return !trimmed.empty() && trimmed.back() != '\\';
}

// Overwrites the room of an entry with `value` (exactly as long as the room) and gives the number
// of bytes that differed; equal bytes are not written. Should another program have shortened the
// file since it was scanned, nothing is written past its end: the length never changes here.
int Inscribe(Store& db, std::string_view path, int64_t offset, std::string_view value) {
  platform::File file = db.os.OpenUpdate(path);
  std::string old(value.size(), '\0');
  old.resize(db.os.ReadAt(file, offset, old.data(), old.size()));
  int changed = 0;
  size_t i = 0;
  while (i < old.size()) {
    if (old[i] == value[i]) {
      ++i;
      continue;
    }
    size_t run = i;
    while (run < old.size() && old[run] != value[run]) ++run;
    db.os.WriteAt(file, offset + static_cast<int64_t>(i), value.substr(i, run - i));
    changed += static_cast<int>(run - i);
    i = run;
  }
  db.os.Close(file);
  return changed;
}

}  // namespace

int AppendDatabankLine(Store& db, std::string_view path, std::string_view line) {
  platform::File file = db.os.OpenAppend(path);
  db.os.Append(file, std::string(line) + "\r\n");
  int channel = file.channel();
  db.os.Close(file);
  return channel;
}

std::string Query(Store& db, std::string_view name, std::string_view key) {
  if (name.empty() || key.empty()) return {};
  std::string path = ResolvePath(db, name);
  std::string_view trimmed_name = text::Trim(name);
  std::string_view trimmed_key = text::Trim(key);
  std::string_view trimmed_path = text::Trim(path);
  // The cached value of the key while the file keeps the stamp; nothing on a miss.
  auto cached = [&](const Stamp& stamp) -> std::optional<std::string> {
    auto same_read = [&](const ValueSlot& slot) {
      return NamesRealPath(slot.path) && text::Trim(slot.path) == trimmed_path &&
             slot.stamp == stamp && text::Trim(slot.key) == trimmed_key;
    };
    const ValueSlot* hit = nullptr;
    const char* cache = "write";
    if (WriteCacheOn(db)) hit = db.WriteCache.Find(same_read);
    if (!hit && !db.CachesOff) {
      hit = db.ReadCache.Find(same_read);
      cache = "read";
    }
    if (!hit) return std::nullopt;
    if (db.IOLogOn) {
      LogDatabaseIO(db, "Database " + std::string(trimmed_name) + " Query [" +
                            std::string(trimmed_key) + "] ==>> DeCached from " + cache +
                            " cache [" + hit->value + "]");
    }
    return std::string(text::Trim(hit->value));
  };
  // A cached value stands for a whole file: a file that a rewrite is still copying has a stamp of
  // its own. Only reading the file waits for the writers of this project.
  std::optional<Stamp> unlocked_stamp = StampOf(db, path);
  if (unlocked_stamp) {
    if (std::optional<std::string> value = cached(*unlocked_stamp)) return *value;
  }
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kShared);
  std::optional<platform::FileInfo> info = db.os.Stat(path);
  std::optional<Stamp> stamp = StampOf(info);
  if (!stamp) {
    if (db.IOLogOn) {
      LogDatabaseIO(db, "Database " + std::string(trimmed_name) + " serial  Query [" +
                            std::string(trimmed_key) + "] ==>> DATABANK NOT FOUND!!");
    }
    return {};
  }
  if (stamp != unlocked_stamp) {
    if (std::optional<std::string> value = cached(*stamp)) return *value;
  }
  if (info->size == 0) return {};

  Scan scan = ScanForKey(db, path, trimmed_key);
  if (scan.found && scan.value.empty()) {
    RemoveEntry(db, name, key);
    stamp = StampOf(db, path);
  }
  if (!db.CachesOff && stamp) {
    db.ReadCache.Fill({std::string(trimmed_path), *stamp, std::string(trimmed_key), scan.value});
  }
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(trimmed_name) + " serial " +
                          std::to_string(scan.channel) + " Query [" + std::string(trimmed_key) +
                          "] ==>> [" + scan.value + "]");
  }
  return scan.value;
}

void RemoveEntry(Store& db, std::string_view name, std::string_view key) {
  if (db.IOLogOn) {
    LogDatabaseIO(
        db, "Database " + std::string(name) + " serial 0 RemoveEntry [" + std::string(key) + "]");
  }
  Set(db, name, key, "");
}

void Set(Store& db, std::string_view name, std::string_view key_in, std::string_view value_in) {
  std::string key = OneLine(key_in);
  std::string value = OneLine(value_in);
  std::string_view trimmed_key = text::Trim(key);
  std::string_view trimmed_value = text::Trim(value);
  if (text::Trim(name).empty() || trimmed_key.empty()) return;
  std::string path = ResolvePath(db, name);
  if (path.empty() || path.back() == '\\') return;
  std::string_view trimmed_path = text::Trim(path);

  std::string methods;
  std::string written = value;
  int databank_channel = 0;
  int swap_channel = 0;
  int inscribed = 0;
  bool rewrite = false;
  std::optional<platform::FileInfo> info = db.os.Stat(path);
  // From the look at the file to the end of the write, so that no update of another writer of
  // this project is lost or doubled.
  std::optional<platform::FolderLock> turn;
  auto take_turn = [&] {
    turn.emplace(TakeTurn(db, name, path, platform::LockKind::kExclusive));
    info = db.os.Stat(path);
  };
  bool exists = info && !info->is_folder;

  if (trimmed_value.empty()) {
    methods += "Removing. ";
    rewrite = true;
    take_turn();
  } else {
    if (WriteCacheOn(db) && exists) {
      Stamp stamp = *StampOf(info);
      const ValueSlot* hit = db.WriteCache.Find([&](const ValueSlot& slot) {
        return NamesRealPath(slot.path) && text::Trim(slot.path) == trimmed_path &&
               slot.stamp == stamp && text::Trim(slot.key) == trimmed_key &&
               text::Trim(slot.value) == trimmed_value;
      });
      if (hit) {
        if (db.IOLogOn) {
          LogDatabaseIO(db, "Database " + std::string(trimmed_path) + " Set [" +
                                std::string(trimmed_key) + "] ==>> DeCached from write cache [" +
                                std::string(text::Trim(hit->value)) + "] value already recorded");
        }
        return;
      }
    }
    take_turn();
    exists = info && !info->is_folder;
    Scan scan = exists ? ScanForKey(db, path, trimmed_key) : Scan{};
    if (scan.found && text::EqualsIgnoreCase(scan.value, trimmed_value)) {
      methods = " Value already recorded. Aborting write.";
    } else if (!scan.found) {
      methods += "Appending. ";
      // A last line without its line end (a file written by hand) must not run into the new one.
      std::string separator = exists && !scan.ended_with_line_end ? "\r\n" : "";
      AppendDatabankLine(db, path, separator + key + "=" + value);
    } else {
      methods += "Overwriting existant. ";
      size_t room = scan.length - scan.equals - 1;
      if (value.size() > room) {
        rewrite = true;
      } else {
        methods += "Inscribing. ";
        if (value.size() < room) {
          written.append(room - value.size(), ' ');
          methods += "String enlarged (to " + std::to_string(room) + " bytes). ";
        }
        inscribed = Inscribe(db, path, scan.start + static_cast<int64_t>(scan.equals) + 1, written);
      }
    }
  }

  if (rewrite) {
    methods += "Doesn't fit in or is empty (using standard method). ";
    std::string swap = AllocateSwap(db, name);
    std::string last_line;
    if (!value.empty()) last_line = std::string(trimmed_key) + "=" + std::string(trimmed_value);
    written = trimmed_value;
    if (db.os.IsFile(path)) {
      KeyMatcher matcher(trimmed_key);
      auto keep = [&matcher](std::string_view line) {
        std::string_view trimmed = text::Trim(line);
        if (trimmed.empty() || trimmed.front() == '=' || trimmed.back() == '=') return false;
        return !matcher.Matches(line);
      };
      RewriteChannels channels = RewriteThroughSwap(db, path, swap, keep, last_line);
      databank_channel = channels.databank;
      swap_channel = channels.swap;
    } else if (!last_line.empty()) {
      AppendDatabankLine(db, path, last_line);
    }
  }

  if (WriteCacheOn(db)) {
    if (std::optional<Stamp> stamp = StampOf(db, path)) {
      db.WriteCache.Fill({std::string(trimmed_path), *stamp, key, written});
    }
  }
  if (db.IOLogOn) {
    LogDatabaseIO(db,
                  {"Database " + std::string(name) + " serial " + std::to_string(databank_channel) +
                       " Set [" + key + "], [" + written + "]",
                   " Methods: " + methods, " Swap serial " + std::to_string(swap_channel) + " Set",
                   " Bytes inscribed " + std::to_string(inscribed)});
  }
}

}  // namespace databank
