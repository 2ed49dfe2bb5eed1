#include "databank/swap.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "base/text.h"
#include "databank/io_log.h"
#include "databank/line_format.h"
#include "databank/paths.h"
#include "platform/line_reader.h"

namespace databank {
namespace {

constexpr size_t kFlushBytes = 256 * 1024;
constexpr double kAbandonedAfterSeconds = 7;

std::string FolderPart(std::string_view name) {
  if (name == kPathbook) return "Root";
  size_t last = name.rfind('\\');
  if (last == std::string_view::npos) return "Root";
  std::string_view folder = name.substr(0, last);
  size_t before = folder.rfind('\\');
  folder = before == std::string_view::npos ? folder : folder.substr(before + 1);
  // A databank in the root of a drive has no folder name; the drive ("D:") cannot be part of a
  // file name, so it counts as the root like C:\Pathbook does.
  if (folder.empty() || folder.find(':') != std::string_view::npos) return "Root";
  return std::string(folder);
}

// The same folder with the file name in the spelling stored on disk, so that a rewrite keeps it.
std::string WithStoredName(Store& db, const std::string& path) {
  std::string stored = db.os.StoredName(path);
  if (stored.empty()) return path;
  return path.substr(0, path.find_last_of("\\/") + 1) + stored;
}

// A swap file is left behind only by a rewrite that failed half-way; it then holds the only copy
// of the lines not yet copied back. Those go back into the databank before the swap is deleted.
void RestoreFromAbandonedSwap(Store& db, const std::string& path, const std::string& swap) {
  std::set<std::string> keys;
  std::set<std::string, std::less<>> other_lines;
  bool databank_ends_with_line_end = true;
  if (db.os.IsFile(path)) {
    platform::File file = db.os.OpenRead(path);
    platform::LineReader reader(db.os, file);
    for (platform::Line line; reader.Next(line);) {
      if (line.text.find('=') != std::string_view::npos) {
        keys.insert(text::Upper(KeyOfLine(line.text)));
      } else {
        other_lines.emplace(line.text);
      }
    }
    databank_ends_with_line_end = reader.EndedWithLineEnd();
  }
  std::string missing;
  int count = 0;
  {
    platform::File file = db.os.OpenRead(swap);
    platform::LineReader reader(db.os, file);
    for (platform::Line line; reader.Next(line);) {
      if (text::Trim(line.text).empty()) continue;
      bool lacking = line.text.find('=') != std::string_view::npos
                         ? keys.insert(text::Upper(KeyOfLine(line.text))).second
                         : other_lines.emplace(line.text).second;
      if (!lacking) continue;
      missing.append(line.text).append("\r\n");
      ++count;
    }
  }
  if (count == 0) return;
  if (!databank_ends_with_line_end) missing.insert(0, "\r\n");
  platform::File out = db.os.OpenAppend(path);
  db.os.Append(out, missing);
  db.os.Close(out);
  LogDatabaseIO(db, "!!! Swap conflict [" + swap + "] Restored " + std::to_string(count) +
                        " lines to [" + path + "]");
}

// Whether the databank could be what a killed rewrite of the swap file left: every line but the
// last (the rewritten entry, or a line cut short) is a line of the swap file. A databank of the
// same folder and file name elsewhere has the same swap name, and must not be given its lines.
bool DescendsFrom(Store& db, const std::string& path, const std::string& swap) {
  std::set<std::string, std::less<>> old_lines;
  {
    platform::File file = db.os.OpenRead(swap);
    platform::LineReader reader(db.os, file);
    for (platform::Line line; reader.Next(line);) old_lines.emplace(line.text);
  }
  platform::File file = db.os.OpenRead(path);
  platform::LineReader reader(db.os, file);
  std::optional<std::string> previous;
  for (platform::Line line; reader.Next(line);) {
    if (previous && !old_lines.contains(*previous)) return false;
    previous = std::string(line.text);
  }
  return true;
}

// A databank that a killed rewrite left without a last line end holds a line cut short; the swap
// file holds that line whole. The stub goes, so that its key counts as missing and its line is
// restored whole.
void DropLineCutShort(Store& db, const std::string& path) {
  std::string content = db.os.ReadAll(path);
  if (content.empty() || content.back() == '\n') return;
  size_t line_end = content.find_last_of('\n');
  db.os.ReplaceFile(path, line_end == std::string::npos ? "" : content.substr(0, line_end + 1));
}

// The names of the swap files in the temporary directory; none, without listing it, while the
// directory is unchanged since it was last seen without any.
std::vector<std::string> SwapsIn(Store& db) {
  std::optional<platform::FileInfo> temp = db.os.Stat(db.TempDir);
  if (!temp || !temp->is_folder) return {};
  std::pair<int64_t, uint64_t> stamp{temp->modified_ns, temp->inode};
  if (db.TempDirWithoutSwaps == stamp) return {};
  std::vector<std::string> swaps;
  for (std::string& name : db.os.ListFolder(db.TempDir)) {
    if (name.size() >= 8 && text::EqualsIgnoreCase(name.substr(0, 4), "DSP.") &&
        text::EqualsIgnoreCase(name.substr(name.size() - 4), ".TMP")) {
      swaps.push_back(std::move(name));
    }
  }
  if (swaps.empty()) db.TempDirWithoutSwaps = stamp;
  return swaps;
}

}  // namespace

std::string SwapPathOf(Store& db, std::string_view name, const std::string& path) {
  // The file's name as stored on disk, and as the name gives it while the file is away (renamed
  // to its swap by another rewrite): two rewrites meet at one swap file either way, since
  // looking a path up ignores the letter case.
  std::string file = db.os.StoredName(path);
  if (file.empty()) file = path.substr(path.find_last_of("\\/") + 1);
  return db.TempDir + "\\DSP." + FolderPart(name) + "." + file + ".TMP";
}

void RecoverAbandonedSwap(Store& db, std::string_view name, const std::string& path) {
  std::vector<std::string> swaps = SwapsIn(db);
  if (swaps.empty()) return;
  std::string swap = SwapPathOf(db, name, path);
  std::string_view swap_name = std::string_view(swap).substr(swap.find_last_of('\\') + 1);
  if (std::none_of(swaps.begin(), swaps.end(), [&](const std::string& found) {
        return text::EqualsIgnoreCase(found, swap_name);
      })) {
    return;
  }
  platform::FolderLock lock = db.os.LockFolderOf(path, platform::LockKind::kExclusive);
  if (!db.os.IsFile(swap)) return;
  platform::File held = db.os.OpenRead(swap);
  // A rewrite at work holds its swap file's lock.
  if (!db.os.TryLock(held, platform::LockKind::kExclusive)) return;
  if (!db.os.IsFile(path)) {
    db.os.Rename(swap, path);
    LogDatabaseIO(db, "!!! Swap conflict [" + swap + "] Put back as [" + path + "]");
    return;
  }
  if (!DescendsFrom(db, path, swap)) return;  // not ours: the time-out rule deals with it
  DropLineCutShort(db, path);
  RestoreFromAbandonedSwap(db, path, swap);
  db.os.Remove(swap);
  LogDatabaseIO(db, "!!! Swap conflict [" + swap + "] Recovered after an interrupted rewrite");
}

platform::FolderLock TakeTurn(Store& db, std::string_view name, const std::string& path,
                              platform::LockKind kind) {
  platform::FolderLock lock = db.os.LockFolderOf(path, kind);
  RecoverAbandonedSwap(db, name, path);
  return lock;
}

std::string AllocateSwap(Store& db, std::string_view name) {
  std::string path = ResolvePath(db, name);
  std::string swap = SwapPathOf(db, name, path);

  double wait_start = 0;
  double last_note = 0;
  bool waiting = false;
  while (db.os.Exists(swap)) {
    double now = db.os.Now().SecondsSinceMidnight();
    // Every conflict waits its own 7 seconds, also one on the same swap path as the last.
    if (!waiting) wait_start = now;
    waiting = true;
    db.LastSwapConflict = swap;
    if (std::fabs(now - last_note) > 1) {
      if (db.IOLogOn) LogDatabaseIO(db, "!!! Swap conflict [" + swap + "] Waiting...");
      last_note = std::round(now);
    }
    if (platform::SecondsBetween(wait_start, now) > kAbandonedAfterSeconds) {
      RestoreFromAbandonedSwap(db, path, swap);
      db.os.Remove(swap);
      LogDatabaseIO(db, "!!! Swap conflict [" + swap + "] TIMEOUT. File removed.");
      continue;
    }
    db.os.clock().Sleep(std::chrono::milliseconds(10));
  }
  if (db.IOLogOn) {
    LogDatabaseIO(db, "Database [" + std::string(name) + "] ==>> allocated swap [" + swap + "]");
  }
  return swap;
}

RewriteChannels RewriteThroughSwap(Store& db, const std::string& path, const std::string& swap,
                                   const std::function<bool(std::string_view)>& keep,
                                   std::string_view last_line) {
  std::string target = WithStoredName(db, path);
  db.os.Rename(target, swap);
  RewriteChannels channels;
  // Held until the swap file is gone: one that nobody holds was left by a killed rewrite.
  std::optional<platform::File> held_swap;
  try {
    platform::File out = db.os.OpenAppend(target);
    platform::File& in = held_swap.emplace(db.os.OpenRead(swap));
    db.os.Lock(in, platform::LockKind::kExclusive);
    channels = {out.channel(), in.channel()};
    std::string pending;
    platform::LineReader reader(db.os, in);
    for (platform::Line line; reader.Next(line);) {
      if (!keep(line.text)) continue;
      pending.append(line.text).append("\r\n");
      if (pending.size() >= kFlushBytes) {
        db.os.Append(out, pending);
        pending.clear();
      }
    }
    if (!last_line.empty()) pending.append(last_line).append("\r\n");
    db.os.Append(out, pending);
    db.os.Close(out);
  } catch (...) {
    // Put the old content back; if even that fails, the swap file keeps it and the next program
    // to touch this databank writes it back.
    held_swap.reset();
    try {
      if (db.os.Exists(target)) db.os.Remove(target);
      db.os.Rename(swap, target);
    } catch (const platform::FileError&) {
    }
    throw;
  }
  db.os.Remove(swap);
  return channels;  // the swap file's lock goes with it
}

}  // namespace databank
