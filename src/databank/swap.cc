#include "databank/swap.h"

#include <cmath>
#include <set>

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

}  // namespace

std::string AllocateSwap(Store& db, std::string_view name) {
  std::string path = ResolvePath(db, name);
  std::string swap =
      db.TempDir + "\\DSP." + FolderPart(name) + "." + db.os.StoredName(path) + ".TMP";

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
  try {
    platform::File out = db.os.OpenAppend(target);
    platform::File in = db.os.OpenRead(swap);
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
    db.os.Close(in);
  } catch (...) {
    // Put the old content back; if even that fails, the swap file keeps it and the next rewrite
    // of this databank writes it back when it finds the swap abandoned.
    try {
      if (db.os.Exists(target)) db.os.Remove(target);
      db.os.Rename(swap, target);
    } catch (const platform::FileError&) {
    }
    throw;
  }
  db.os.Remove(swap);
  return channels;
}

}  // namespace databank
