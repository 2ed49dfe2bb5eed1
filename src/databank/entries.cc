#include "databank/entries.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/text.h"
#include "databank/file_copies.h"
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

// The entry on a line that starts at byte `start` of the file.
void Found(Scan& scan, std::string_view line, int64_t start) {
  scan.found = true;
  scan.start = start;
  scan.length = line.size();
  scan.equals = line.find('=');
  scan.value = ValueOfLine(line);
}

Scan ScanForKey(Store& db, const std::string& path, const platform::FileInfo& info,
                std::string_view key) {
  Scan scan;
  CopyRead read = CopyOf(db, path, info);
  if (read.copy) {
    scan.channel = read.channel;
    if (const FileCopy::Line* line = read.copy->FirstEntry(key)) {
      Found(scan, read.copy->Text(*line), static_cast<int64_t>(line->start));
    } else {
      scan.ended_with_line_end = read.copy->ended_with_line_end();
    }
    return scan;
  }
  platform::File file = db.os.OpenRead(path);
  scan.channel = file.channel();
  platform::LineReader reader(db.os, file);
  KeyMatcher matcher(key);
  for (platform::Line line; reader.Next(line);) {
    if (!matcher.Matches(line.text)) continue;
    Found(scan, line.text, line.start);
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

// The texts of one read of one key, trimmed as the caches and the log take them.
struct Reading {
  std::string_view name;
  std::string_view key;
  std::string_view path;
};

bool SameFile(const ValueSlot& slot, const Reading& reading, const Stamp& stamp) {
  return NamesRealPath(slot.path) && text::Trim(slot.path) == reading.path && slot.stamp == stamp;
}

bool SameRead(const ValueSlot& slot, const Reading& reading, const Stamp& stamp) {
  return SameFile(slot, reading, stamp) && text::Trim(slot.key) == reading.key;
}

// The cached value of the key while the file keeps the stamp; nothing on a miss.
std::optional<std::string> FromCaches(Store& db, const Reading& reading, const Stamp& stamp) {
  auto same_read = [&](const ValueSlot& slot) { return SameRead(slot, reading, stamp); };
  const ValueSlot* hit = nullptr;
  const char* cache = "write";
  if (WriteCacheOn(db)) hit = db.WriteCache.Find(same_read);
  if (!hit && !db.CachesOff) {
    hit = db.ReadCache.Find(same_read);
    cache = "read";
  }
  if (!hit) return std::nullopt;
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(reading.name) + " Query [" +
                          std::string(reading.key) + "] ==>> DeCached from " + cache + " cache [" +
                          hit->value + "]");
  }
  return std::string(text::Trim(hit->value));
}

// What a read of the file found, cached and logged.
std::string Answer(Store& db, const Reading& reading, const std::optional<Stamp>& stamp,
                   int channel, std::string value) {
  if (!db.CachesOff && stamp) {
    db.ReadCache.Fill({std::string(reading.path), *stamp, std::string(reading.key), value});
  }
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(reading.name) + " serial " +
                          std::to_string(channel) + " Query [" + std::string(reading.key) +
                          "] ==>> [" + value + "]");
  }
  return value;
}

// The kept copy that may answer a read of the file in the state `info`. An empty file is
// answered without a read at all.
std::shared_ptr<const FileCopy> CopyForRead(Store& db, const std::string& path,
                                            const std::optional<platform::FileInfo>& info) {
  if (!StampOf(info) || info->size == 0) return nullptr;
  return KeptCopy(db, path, *info);
}

// A read answered from a copy of the file in the state `stamp`, as a read of the file would have
// been on `channel`. Nothing for an entry with an empty value: removing it needs the file.
std::optional<std::string> FromCopy(Store& db, const Reading& reading, const Stamp& stamp,
                                    const FileCopy& copy, int channel) {
  const FileCopy::Line* line = copy.FirstEntry(reading.key);
  if (!line) return Answer(db, reading, stamp, channel, {});
  std::string value(ValueOfLine(copy.Text(*line)));
  if (value.empty()) return std::nullopt;
  return Answer(db, reading, stamp, channel, std::move(value));
}

// Queries of prefix1, prefix2, ... answered from a copy in the state `stamp`, as far as they give
// values and log nothing: the read cache ends as those queries would leave it. Gives the number
// to ask next: the copy's first gap, or a number whose key a cache answers with the empty text.
int32_t SkipKeysWithValues(Store& db, const Reading& file, std::string_view prefix,
                           const Stamp& stamp, const FileCopy& copy) {
  // The keys are trimmed: blanks before the prefix go, blanks after it stay.
  size_t first = prefix.find_first_not_of(' ');
  std::string_view lead = first == std::string_view::npos ? "" : prefix.substr(first);
  int32_t gap = copy.FirstGap(lead);
  if (db.CachesOff) return gap;
  auto key_of = [lead](int32_t k) { return std::string(lead) + std::to_string(k); };
  // Only the keys of the slots there now can be answered by a cache; every other key misses and
  // fills the next read cache slot.
  std::vector<int32_t> answerable;
  auto note = [&](const ValueSlot& slot) {
    if (SameFile(slot, file, stamp)) {
      if (int32_t n = NumberAfterPrefix(text::Trim(slot.key), lead); n > 0) answerable.push_back(n);
    }
  };
  if (WriteCacheOn(db)) std::for_each(db.WriteCache.slots.begin(), db.WriteCache.slots.end(), note);
  std::for_each(db.ReadCache.slots.begin(), db.ReadCache.slots.end(), note);
  std::sort(answerable.begin(), answerable.end());

  std::array<int32_t, 3> filled{};  // the number filled into each slot; 0: the slot as it was
  unsigned index = db.ReadCache.index;
  auto fill = [&](int32_t n) {
    index = (index + 1) % 3;
    filled[index] = n;
  };
  auto cached = [&](int32_t n) -> const ValueSlot* {
    Reading reading = file;
    std::string key = key_of(n);
    reading.key = key;
    auto same = [&](const ValueSlot& slot) { return SameRead(slot, reading, stamp); };
    if (WriteCacheOn(db)) {
      if (const ValueSlot* hit = db.WriteCache.Find(same)) return hit;
    }
    for (unsigned s = 0; s < 3; ++s) {
      const ValueSlot& slot = db.ReadCache.slots[s];
      if (filled[s] == 0 && slot.stamp.size >= 0 && same(slot)) return &slot;
    }
    return nullptr;
  };
  int32_t k = 1;
  auto next = answerable.begin();
  while (k < gap) {
    while (next != answerable.end() && *next < k) ++next;
    int32_t stop = next == answerable.end() ? gap : std::min(*next, gap);
    // Of a run of fills, the last three are all that stays in the slots.
    if (stop - k > 3) {
      index = (index + static_cast<unsigned>((stop - k - 3) % 3)) % 3;
      k = stop - 3;
    }
    for (; k < stop; ++k) fill(k);
    if (k == gap) break;
    if (const ValueSlot* hit = cached(k)) {
      if (text::Trim(hit->value).empty()) break;
    } else {
      fill(k);
    }
    ++k;
  }
  for (unsigned s = 0; s < 3; ++s) {
    if (filled[s] == 0) continue;
    std::string key = key_of(filled[s]);
    std::string value(ValueOfLine(copy.Text(*copy.FirstEntry(key))));
    db.ReadCache.slots[s] = {std::string(file.path), stamp, std::move(key), std::move(value)};
  }
  db.ReadCache.index = index;
  return k;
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

// Whether the kept copy of the file in the state `info` holds the key's first entry with the
// value already (letter case aside, as a write compares it).
bool AlreadyRecorded(Store& db, const std::string& path,
                     const std::optional<platform::FileInfo>& info, std::string_view key,
                     std::string_view value) {
  std::shared_ptr<const FileCopy> copy = CopyForRead(db, path, info);
  if (!copy || info->is_folder) return false;
  const FileCopy::Line* line = copy->FirstEntry(key);
  return line && text::EqualsIgnoreCase(ValueOfLine(copy->Text(*line)), value);
}

// One Set as it goes: its texts, the turn it holds on the file, and what its log line tells.
struct SetOp {
  SetOp(std::string_view name_in, std::string_view key_in, std::string_view value_in)
      : name(name_in),
        key(OneLine(key_in)),
        value(OneLine(value_in)),
        trimmed_key(text::Trim(key)),
        trimmed_value(text::Trim(value)),
        written(value) {}
  // The trimmed texts look into the texts: they must not move.
  SetOp(const SetOp&) = delete;
  SetOp& operator=(const SetOp&) = delete;

  // From the look at the file to the end of the write, so that no update of another writer of
  // this project is lost or doubled.
  void TakeTurn(Store& db) {
    turn.emplace(databank::TakeTurn(db, name, path, platform::LockKind::kExclusive));
    info = db.os.Stat(path);
  }
  bool Exists() const { return info && !info->is_folder; }

  std::string_view name;
  std::string key;
  std::string value;
  std::string_view trimmed_key;
  std::string_view trimmed_value;
  std::string path;
  std::string_view trimmed_path;
  std::optional<platform::FileInfo> info;
  std::optional<platform::FolderLock> turn;

  std::string methods;
  std::string written;
  int databank_channel = 0;
  int swap_channel = 0;
  int inscribed = 0;
  std::optional<Stamp> unchanged_stamp;  // set when the file was left as it was looked at
};

// How a Set writes its entry, chosen from a look at the file.
struct Way {
  enum Kind { kNothing, kAppend, kInscribe, kRewrite } kind = kNothing;
  std::string separator{};  // kAppend: what ends a last line written without its line end
  int64_t offset = 0;       // kInscribe: where the room of the old value starts
  size_t room = 0;          // kInscribe: how long that room is
};

// Whether the write cache shows the value already recorded in the file as it is; says so in the
// log.
bool InWriteCache(Store& db, const SetOp& op) {
  if (!WriteCacheOn(db) || !op.Exists()) return false;
  Stamp stamp = *StampOf(op.info);
  const ValueSlot* hit = db.WriteCache.Find([&](const ValueSlot& slot) {
    return NamesRealPath(slot.path) && text::Trim(slot.path) == op.trimmed_path &&
           slot.stamp == stamp && text::Trim(slot.key) == op.trimmed_key &&
           text::Trim(slot.value) == op.trimmed_value;
  });
  if (!hit) return false;
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database " + std::string(op.trimmed_path) + " Set [" +
                          std::string(op.trimmed_key) + "] ==>> DeCached from write cache [" +
                          std::string(text::Trim(hit->value)) + "] value already recorded");
  }
  return true;
}

// Looks at the file, taking the turn unless a kept copy settles that nothing is to be written.
Way ChooseWay(Store& db, SetOp& op) {
  if (op.trimmed_value.empty()) {
    op.methods += "Removing. ";
    op.TakeTurn(db);
    return {.kind = Way::kRewrite};
  }
  Scan scan;
  if (AlreadyRecorded(db, op.path, op.info, op.trimmed_key, op.trimmed_value)) {
    // The kept copy shows the file as it is now: nothing is written, so no turn is needed.
    op.unchanged_stamp = StampOf(op.info);
    scan = {.found = true, .value = std::string(op.trimmed_value)};
  } else {
    op.TakeTurn(db);
    if (op.Exists()) scan = ScanForKey(db, op.path, *op.info, op.trimmed_key);
  }
  if (scan.found && text::EqualsIgnoreCase(scan.value, op.trimmed_value)) {
    op.methods = " Value already recorded. Aborting write.";
    return {.kind = Way::kNothing};
  }
  if (!scan.found) {
    op.methods += "Appending. ";
    // A last line without its line end (a file written by hand) must not run into the new one.
    return {.kind = Way::kAppend,
            .separator = op.Exists() && !scan.ended_with_line_end ? "\r\n" : ""};
  }
  op.methods += "Overwriting existant. ";
  size_t room = scan.length - scan.equals - 1;
  if (op.value.size() > room) return {.kind = Way::kRewrite};
  return {.kind = Way::kInscribe,
          .offset = scan.start + static_cast<int64_t>(scan.equals) + 1,
          .room = room};
}

void InscribeValue(Store& db, SetOp& op, const Way& way) {
  op.methods += "Inscribing. ";
  if (op.value.size() < way.room) {
    op.written.append(way.room - op.value.size(), ' ');
    op.methods += "String enlarged (to " + std::to_string(way.room) + " bytes). ";
  }
  op.inscribed = Inscribe(db, op.path, way.offset, op.written);
}

void RewriteFile(Store& db, SetOp& op) {
  op.methods += "Doesn't fit in or is empty (using standard method). ";
  std::string swap = AllocateSwap(db, op.name);
  std::string last_line;
  if (!op.value.empty()) {
    last_line = std::string(op.trimmed_key) + "=" + std::string(op.trimmed_value);
  }
  op.written = op.trimmed_value;
  if (db.os.IsFile(op.path)) {
    KeyMatcher matcher(op.trimmed_key);
    auto keep = [&matcher](std::string_view line) {
      std::string_view trimmed = text::Trim(line);
      if (trimmed.empty() || trimmed.front() == '=' || trimmed.back() == '=') return false;
      return !matcher.Matches(line);
    };
    RewriteChannels channels = RewriteThroughSwap(db, op.path, swap, keep, last_line);
    op.databank_channel = channels.databank;
    op.swap_channel = channels.swap;
  } else if (!last_line.empty()) {
    AppendDatabankLine(db, op.path, last_line);
  }
}

void CarryOut(Store& db, SetOp& op, const Way& way) {
  switch (way.kind) {
    case Way::kNothing:
      return;
    case Way::kAppend:
      AppendDatabankLine(db, op.path, way.separator + op.key + "=" + op.value);
      return;
    case Way::kInscribe:
      InscribeValue(db, op, way);
      return;
    case Way::kRewrite:
      RewriteFile(db, op);
      return;
  }
}

// The write cache and the log take what was written.
void Record(Store& db, const SetOp& op) {
  if (WriteCacheOn(db)) {
    if (std::optional<Stamp> stamp =
            op.unchanged_stamp ? op.unchanged_stamp : StampOf(db, op.path)) {
      db.WriteCache.Fill({std::string(op.trimmed_path), *stamp, op.key, op.written});
    }
  }
  if (db.IOLogOn) {
    LogDatabaseIO(
        db, {"Database " + std::string(op.name) + " serial " + std::to_string(op.databank_channel) +
                 " Set [" + op.key + "], [" + op.written + "]",
             " Methods: " + op.methods, " Swap serial " + std::to_string(op.swap_channel) + " Set",
             " Bytes inscribed " + std::to_string(op.inscribed)});
  }
}

}  // namespace

std::string Peek(Store& db, std::string_view name, std::string_view key) {
  if (text::Trim(name).empty() || text::Trim(key).empty()) return {};
  std::string path = ResolvePath(db, name);
  std::optional<platform::FileInfo> info = db.os.Stat(path);
  if (!info || info->is_folder || info->size == 0) return {};
  std::shared_ptr<const FileCopy> copy = CopyOf(db, path, *info).copy;
  const FileCopy::Line* line = copy ? copy->FirstEntry(text::Trim(key)) : nullptr;
  return line ? std::string(ValueOfLine(copy->Text(*line))) : std::string();
}

std::map<std::string, std::string> PeekAll(Store& db, std::string_view name) {
  std::map<std::string, std::string> entries;
  if (text::Trim(name).empty()) return entries;
  std::string path = ResolvePath(db, name);
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kShared);
  std::optional<platform::FileInfo> info = db.os.Stat(path);
  if (!info || info->is_folder) return entries;
  ForEachLine(db, path, *info, [&](std::string_view line) {
    if (line.find('=') == std::string_view::npos) return;
    entries.try_emplace(text::Upper(KeyOfLine(line)), ValueOfLine(line));
  });
  return entries;
}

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
  Reading reading{text::Trim(name), text::Trim(key), text::Trim(path)};
  // A cached value stands for a whole file: a file that a rewrite is still copying has a stamp of
  // its own. So does a kept copy, which was read during a turn. Only reading the file waits for
  // the writers of this project.
  std::optional<platform::FileInfo> unlocked_info = db.os.Stat(path);
  std::optional<Stamp> unlocked_stamp = StampOf(unlocked_info);
  if (unlocked_stamp) {
    if (std::optional<std::string> value = FromCaches(db, reading, *unlocked_stamp)) return *value;
    if (std::shared_ptr<const FileCopy> copy = CopyForRead(db, path, unlocked_info)) {
      std::optional<std::string> value =
          FromCopy(db, reading, *unlocked_stamp, *copy, db.os.NextChannel());
      if (value) return *value;
    }
  }
  platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kShared);
  std::optional<platform::FileInfo> info = db.os.Stat(path);
  std::optional<Stamp> stamp = StampOf(info);
  if (!stamp) {
    if (db.IOLogOn) {
      LogDatabaseIO(db, "Database " + std::string(reading.name) + " serial  Query [" +
                            std::string(reading.key) + "] ==>> DATABANK NOT FOUND!!");
    }
    return {};
  }
  if (stamp != unlocked_stamp) {
    if (std::optional<std::string> value = FromCaches(db, reading, *stamp)) return *value;
  }
  if (info->size == 0) return {};

  Scan scan = ScanForKey(db, path, *info, reading.key);
  if (scan.found && scan.value.empty()) {
    RemoveEntry(db, name, key);
    stamp = StampOf(db, path);
  }
  return Answer(db, reading, stamp, scan.channel, scan.value);
}

int32_t QueryNumberedUntilEmpty(Store& db, std::string_view name, std::string_view prefix) {
  auto key_of = [prefix](int32_t k) { return std::string(prefix) + std::to_string(k); };
  std::string path;
  std::optional<platform::FileInfo> info;
  std::shared_ptr<const FileCopy> copy;
  if (!name.empty()) {
    path = ResolvePath(db, name);
    info = db.os.Stat(path);
    copy = CopyForRead(db, path, info);
    if (!copy && StampOf(info) && info->size > 0) {
      // One read for all the keys, in the turn that the first Query would take.
      platform::FolderLock turn = TakeTurn(db, name, path, platform::LockKind::kShared);
      info = db.os.Stat(path);
      if (StampOf(info) && info->size > 0) copy = CopyOf(db, path, *info).copy;
    }
  }
  int32_t k = 1;
  if (!copy) {
    while (!Query(db, name, key_of(k)).empty()) ++k;
    return k;
  }
  Stamp stamp = *StampOf(info);
  // Without log lines to write, the keys that hold values need no look of their own.
  if (!db.IOLogOn) k = SkipKeysWithValues(db, {{}, {}, text::Trim(path)}, prefix, stamp, *copy);
  for (;; ++k) {
    std::string key = key_of(k);
    Reading reading{text::Trim(name), text::Trim(key), text::Trim(path)};
    std::optional<std::string> value = FromCaches(db, reading, stamp);
    if (!value) value = FromCopy(db, reading, stamp, *copy, db.os.NextChannel());
    if (!value) {
      Query(db, name, key);  // removes the entry with the empty value
      return k;
    }
    if (value->empty()) return k;
  }
}

void RemoveEntry(Store& db, std::string_view name, std::string_view key) {
  if (db.IOLogOn) {
    LogDatabaseIO(
        db, "Database " + std::string(name) + " serial 0 RemoveEntry [" + std::string(key) + "]");
  }
  Set(db, name, key, "");
}

void Set(Store& db, std::string_view name, std::string_view key, std::string_view value) {
  SetOp op(name, key, value);
  if (text::Trim(name).empty() || op.trimmed_key.empty()) return;
  op.path = ResolvePath(db, name);
  if (op.path.empty() || op.path.back() == '\\') return;
  op.trimmed_path = text::Trim(op.path);
  op.info = db.os.Stat(op.path);
  if (!op.trimmed_value.empty() && InWriteCache(db, op)) return;
  Way way = ChooseWay(db, op);
  CarryOut(db, op, way);
  Record(db, op);
}

}  // namespace databank
