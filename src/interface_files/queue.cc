#include "interface_files/queue.h"

#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "databank/log_record.h"
#include "interface_files/interface_paths.h"
#include "interface_files/queue_recovery.h"
#include "interface_files/use_log.h"
#include "platform/line_reader.h"

namespace interface_files {
namespace {

constexpr std::string_view kLog = "CFP_use.log";

bool IsHeader(std::string_view line) { return line.substr(0, 3) == "---"; }

bool IsBlank(std::string_view s) { return text::Trim(s).empty(); }

// " 1": log records show slot numbers the way the system prints numbers, with a blank for the sign.
std::string Slot(int number) { return " " + std::to_string(number); }

std::string Hex(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", value);
  return buffer;
}

// Puts a blank before every line of the text that a reader would take for a header.
std::string WithoutHeaderLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    bool line_start = i == 0 || text[i - 1] == '\r' || text[i - 1] == '\n';
    if (line_start && IsHeader(text.substr(i))) out += ' ';
    out += text[i];
  }
  return out;
}

// The programs of this project coordinate on a queue through two advisory locks, which programs
// that do not lock never notice: the lock of the queue's folder, which writers share and the
// deleting reader holds alone while it moves the queue aside and writes the rest back (so no
// entry can land in the old file too late, or in the new one before the older entries), and the
// lock of the queue file, which a writer holds while it appends and a reader shares while it
// reads (so nobody reads half an entry).
struct TopEntry {
  std::string text;
  int slot = 0;
  bool more_entries = false;  // a second header follows the top entry
};

TopEntry ReadTop(Files& files, const std::string& path) {
  TopEntry top;
  platform::File file = files.os.OpenRead(path);
  top.slot = file.channel();
  files.os.Lock(file, platform::LockKind::kShared);
  platform::LineReader reader(files.os, file, platform::LineEnds::kCrOnly);
  bool seen_header = false;
  for (platform::Line line; reader.Next(line);) {
    if (IsHeader(line.text)) {
      if (seen_header) {
        top.more_entries = true;
        break;
      }
      seen_header = true;
      continue;
    }
    top.text.append(line.text).append("\r\n");
  }
  return top;
}

// Whatever happens to the note, the entry is taken: the note only helps a killed writer decide.
void NoteTakenEntry(Files& files, const std::string& queue_path, const std::string& entry) {
  std::string notes = queue_path + std::string(kTakenEntriesSuffix);
  try {
    if (entry.empty() || !files.os.IsFile(notes)) return;
    platform::File file = files.os.OpenAppend(notes);
    files.os.Append(file, entry);
    files.os.Close(file);
  } catch (const platform::FileError&) {
  }
}

}  // namespace

std::string FormatEntry(Files& files, std::string_view text) {
  if (IsBlank(text)) return {};
  platform::Moment moment = files.os.Now();
  return std::string(kEntryHeader) + databank::DateText(moment) + " " + databank::TimeText(moment) +
         databank::FractionText(moment) + "\r\n" + WithoutHeaderLines(text) + "\r\n";
}

void WriteEntry(Files& files, std::string_view queue, std::string_view text) {
  AppendEntry(files, queue, FormatEntry(files, text));
}

void AppendEntry(Files& files, std::string_view queue, const std::string& entry) {
  if (entry.empty() || IsBlank(queue)) return;
  std::string path = ResolveInterfacePath(files, queue);
  FinishAbandonedRemovals(files, path);
  platform::FolderLock folder_lock = files.os.LockFolderOf(path, platform::LockKind::kShared);
  platform::File file = files.os.OpenAppend(path);
  files.os.Lock(file, platform::LockKind::kExclusive);
  int slot = file.channel();
  // One write for the whole entry, under the lock, so that a reader never meets half of it.
  files.os.Append(file, entry);
  files.os.Close(file);
  if (files.CfpLogging) {
    // The header's moment, with the time of the record's writing.
    size_t header_end = entry.find("\r\n");
    std::string header = entry.substr(0, header_end);
    std::string fraction = header.substr(header.find_last_of(' ') + 1);
    fraction = fraction.find('.') == std::string::npos ? "" : fraction.substr(fraction.find('.'));
    std::string body = entry.substr(header_end + 2, entry.size() - header_end - 4);
    platform::Moment now = files.os.Now();
    WriteLog(files, kLog,
             "Wrote down (" + path + "," + Slot(slot) + "):\r\n " + std::string(kEntryHeader) +
                 databank::DateText(now) + " " + databank::TimeText(now) + fraction + "| " + body);
  }
}

std::string ReadTopEntry(Files& files, std::string_view queue) {
  if (IsBlank(queue)) return {};
  std::string path = ResolveInterfacePath(files, queue);
  for (;;) {
    FinishAbandonedRemovals(files, path);
    std::optional<platform::FileInfo> info = files.os.Stat(path);
    if (!info || info->is_folder || info->size == 0) return {};
    TopEntry top = ReadTop(files, path);
    if (top.text.empty() && top.more_entries) {
      // A header without text, complete because another entry follows it: drop it.
      DeleteTopEntry(files, queue);
      continue;
    }
    if (!top.text.empty() && files.CfpLogging) {
      WriteLog(files, kLog, "Read (" + path + "," + Slot(top.slot) + "): [" + top.text + "]");
    }
    return top.text;
  }
}

std::string MakeSwapName(Files& files, std::string_view queue) {
  std::string path = ResolveInterfacePath(files, queue);
  std::string own_name = files.os.StoredName(path);
  if (own_name.empty()) own_name = path.substr(path.find_last_of("\\/") + 1);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  for (unsigned n = 1;; ++n) {
    unsigned random = static_cast<unsigned>(std::lround(fraction(files.random) * 4095));
    std::string swap =
        files.temp_dir + "\\CFP." + own_name + "." + Hex(n) + "." + Hex(random) + ".TMP";
    if (!files.os.Exists(swap)) return swap;
  }
}

void DeleteTopEntry(Files& files, std::string_view queue) {
  files.random.seed(static_cast<unsigned>(files.os.Now().SecondsSinceMidnight() * 1000));
  std::string path = ResolveInterfacePath(files, queue);
  FinishAbandonedRemovals(files, path);
  std::optional<platform::FileInfo> info = files.os.Stat(path);
  if (!info || info->is_folder || info->size == 0) return;
  platform::FolderLock folder_lock = files.os.LockFolderOf(path, platform::LockKind::kExclusive);
  info = files.os.Stat(path);
  if (!info || info->is_folder || info->size == 0) return;  // another reader was quicker
  std::string swap = MakeSwapName(files, queue);
  files.os.Rename(path, swap);

  int swap_slot = 0;
  int queue_slot = 0;
  int64_t copied = 0;
  // Held until the swap file is gone: a swap file that nobody holds is one whose removal was
  // killed, and the next program to touch the queue finishes it.
  std::optional<platform::File> held_swap;
  try {
    platform::File& in = held_swap.emplace(files.os.OpenRead(swap));
    files.os.Lock(in, platform::LockKind::kExclusive);
    swap_slot = in.channel();
    platform::File out = files.os.OpenAppend(path);
    queue_slot = out.channel();
    platform::LineReader reader(files.os, in, platform::LineEnds::kCrOnly);
    int headers = 0;
    std::string top;
    std::string rest;
    // A writer that opened the queue before the rename appends to the swap file: whatever it
    // gained while the rest was copied is carried over too before the swap file goes.
    do {
      for (platform::Line line; reader.Next(line);) {
        if (headers < 2 && IsHeader(line.text)) ++headers;
        (headers >= 2 ? rest : top).append(line.text).append("\r\n");
      }
      // Counted once it is in: after a failed append, any byte of the queue beyond the copied
      // ones is another writer's.
      files.os.Append(out, rest);
      copied += static_cast<int64_t>(rest.size());
      rest.clear();
    } while (reader.ReadAgain());
    files.os.Close(out);
    NoteTakenEntry(files, path, top);
  } catch (const platform::FileError&) {
    // The remaining entries are only in the swap file: put it back. When a writer has added to
    // the new queue meanwhile, it cannot be undone, and the swap file stays where it is: the next
    // touch of the queue finishes the removal, with the writer's entries after the copied ones.
    held_swap.reset();
    try {
      std::optional<platform::FileInfo> now = files.os.Stat(path);
      if (now && now->size <= copied) files.os.Remove(path);
      files.os.Rename(swap, path);
    } catch (const platform::FileError&) {
    }
    throw;
  }
  files.os.Remove(swap);
  held_swap.reset();
  if (files.CfpLogging) {
    WriteLog(files, kLog,
             "Deleted top entry from " + path + "," + Slot(swap_slot) + ", swap " + swap + "," +
                 Slot(queue_slot));
  }
}

}  // namespace interface_files
