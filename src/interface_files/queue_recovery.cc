#include "interface_files/queue_recovery.h"

#include <vector>

#include "base/text.h"
#include "interface_files/use_log.h"
#include "platform/line_reader.h"

namespace interface_files {
namespace {

// Queue lines end at CR LF or a lone CR; gives each line and moves `pos` past its line end.
std::string_view NextLine(std::string_view bytes, size_t& pos) {
  const char* begin = bytes.data() + pos;
  const char* end = platform::FindCr(begin, bytes.data() + bytes.size());
  std::string_view line(begin, static_cast<size_t>(end - begin));
  pos = static_cast<size_t>(end - bytes.data());
  if (pos < bytes.size() && bytes[pos++] == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
    ++pos;
  }
  return line;
}

// The entries of a queue as byte ranges, each from its header line to the next one (lines before
// the first header make an entry of their own).
std::vector<std::string_view> Entries(std::string_view bytes) {
  std::vector<std::string_view> entries;
  size_t start = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t line_start = pos;
    std::string_view line = NextLine(bytes, pos);
    if (line.starts_with("---") && line_start > start) {
      entries.push_back(bytes.substr(start, line_start - start));
      start = line_start;
    }
  }
  if (start < bytes.size()) entries.push_back(bytes.substr(start));
  return entries;
}

// The queue as the removal would have left it: the entries it kept, then whatever reached the
// queue file besides them. The queue file begins with what the removal wrote back before it was
// killed (whole entries, and perhaps the start of one more); those are not taken twice.
std::string Merged(const std::string& kept, const std::string& queue) {
  std::vector<std::string_view> kept_entries = Entries(kept);
  std::vector<std::string_view> queue_entries = Entries(queue);
  size_t i = 0;
  while (i < queue_entries.size() && i < kept_entries.size() &&
         queue_entries[i] == kept_entries[i]) {
    ++i;
  }
  if (i < queue_entries.size() && i < kept_entries.size() &&
      kept_entries[i].starts_with(queue_entries[i])) {
    ++i;
  }
  std::string merged = kept;
  for (; i < queue_entries.size(); ++i) merged.append(queue_entries[i]);
  return merged;
}

bool IsSwapOf(std::string_view name, std::string_view queue_name) {
  std::string head = "CFP." + std::string(queue_name) + ".";
  return name.size() > head.size() + 4 &&
         text::EqualsIgnoreCase(name.substr(0, head.size()), head) &&
         text::EqualsIgnoreCase(name.substr(name.size() - 4), ".TMP");
}

}  // namespace

std::string AfterTopEntry(std::string_view bytes) {
  std::string rest;
  int headers = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    std::string_view line = NextLine(bytes, pos);
    if (headers < 2 && line.starts_with("---")) ++headers;
    if (headers >= 2) rest.append(line).append("\r\n");
  }
  return rest;
}

void FinishAbandonedRemovals(Files& files, const std::string& path) {
  std::optional<platform::FileInfo> temp = files.os.Stat(files.temp_dir);
  if (!temp || !temp->is_folder) return;
  std::pair<int64_t, uint64_t> temp_stamp{temp->modified_ns, temp->inode};
  auto clean = files.temp_dir_clean_for.find(path);
  if (clean != files.temp_dir_clean_for.end() && clean->second == temp_stamp) return;

  std::string queue_name = path.substr(path.find_last_of("\\/") + 1);
  bool all_finished = true;
  for (const std::string& name : files.os.ListFolder(files.temp_dir)) {
    if (!IsSwapOf(name, queue_name)) continue;
    std::string swap = files.temp_dir + "\\" + name;
    platform::FolderLock folder = files.os.LockFolderOf(path, platform::LockKind::kExclusive);
    if (!files.os.IsFile(swap)) continue;  // its removal has just finished
    platform::File in = files.os.OpenRead(swap);
    // A removal at work holds its swap file's lock; only a swap file nobody holds is abandoned.
    if (!files.os.TryLock(in, platform::LockKind::kExclusive)) {
      all_finished = false;
      continue;
    }
    std::string kept = AfterTopEntry(files.os.ReadAll(swap));
    std::string queue = files.os.IsFile(path) ? files.os.ReadAll(path) : std::string{};
    files.os.ReplaceFile(path, Merged(kept, queue));
    files.os.Remove(swap);
    if (files.CfpLogging) {
      WriteLog(files, "CFP_use.log",
               "Finished an interrupted removal from " + path + " with swap " + swap);
    }
  }
  if (all_finished) {
    temp = files.os.Stat(files.temp_dir);
    if (temp) files.temp_dir_clean_for[path] = {temp->modified_ns, temp->inode};
  }
}

}  // namespace interface_files
