/*
 * Lists the folder's files with their sizes, sorts them oldest first and removes from the front
 * until both limits hold.
 */
#include "engine/dead_messages.h"

#include <algorithm>
#include <tuple>

namespace engine {

std::vector<std::string> KeepNewestDead(platform::Os& os, const std::string& folder, size_t count,
                                        int64_t bytes) {
  struct Kept {
    int64_t changed_ns;
    std::string name;
    int64_t size;
  };
  std::vector<Kept> kept;
  int64_t total = 0;
  for (const std::string& name : os.ListFolder(folder)) {
    std::optional<platform::FileInfo> info = os.LinkStat(folder + "\\" + name);
    if (!info || info->is_folder) continue;
    kept.push_back({info->modified_ns, name, info->size});
    total += info->size;
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    return std::tie(a.changed_ns, a.name) < std::tie(b.changed_ns, b.name);
  });
  std::vector<std::string> removed;
  for (const Kept& oldest : kept) {
    // The list itself never shrinks, so the files left are its size less those removed: 103 files
    // with a count of 100 lose three, and more while total is above the byte limit.
    if (kept.size() - removed.size() <= count && total <= bytes) break;
    os.Remove(folder + "\\" + oldest.name);
    total -= oldest.size;
    removed.push_back(oldest.name);
  }
  return removed;
}

}  // namespace engine
