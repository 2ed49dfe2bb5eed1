#include "interface_files/queue_recovery.h"

#include <algorithm>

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

// The queue as the removal would have left it: the entries it kept, then whatever reached the
// queue file besides them. The queue file begins with what the removal wrote back before it was
// killed (perhaps cut off in the middle of a line), and a writer may have appended entries right
// after that; the first of those starts at the last header mark within the part that agrees with
// the kept entries, or at the end of that part.
std::string Merged(const std::string& kept, const std::string& queue) {
  size_t common = static_cast<size_t>(
      std::mismatch(queue.begin(), queue.end(), kept.begin(), kept.end()).first - queue.begin());
  if (common == queue.size()) return kept;
  size_t appended = queue.rfind("---", common);
  return kept + queue.substr(appended == std::string::npos ? 0 : appended);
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
