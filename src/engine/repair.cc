#include "engine/repair.h"

#include <set>

#include "base/text.h"
#include "databank/caches.h"
#include "databank/entries.h"
#include "databank/line_format.h"
#include "databank/paths.h"
#include "status/registry.h"
#include "status/status_databank.h"

namespace engine {
namespace {
constexpr double kShortestRun = 2.5;  // seconds
}  // namespace

std::string ShrinkStatus(const std::string& content) {
  std::string out;
  std::set<std::string> seen;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = content.size();
    std::string_view line = std::string_view(content).substr(pos, end - pos);
    pos = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (line.find('=') == std::string_view::npos) continue;
    std::string_view key = databank::KeyOfLine(line);
    std::string_view value = databank::ValueOfLine(line);
    if (key.empty() || value.empty() || !seen.insert(text::Upper(key)).second) continue;
    out.append(key).append("=").append(value).append("\r\n");
  }
  return out;
}

void RepairStatus(node::Computer& pc) {
  status::Status& st = pc.status;
  // Located without the size check: the repair must never start itself to repair what it is
  // there to repair.
  st.path = databank::Query(pc.db, databank::kPathbook, "STATUS");
  if (st.path.empty()) st.path = pc.db.TempDir + "\\STATUS";
  status::RegisterApplication(st, "Ruzidi");
  // Whoever started the repair looks about once a second whether it runs, and waits for it to
  // stop only after it has seen it running: the repair stays registered that long at least.
  double started = pc.os.Now().SecondsSinceMidnight();
  std::string path = st.path;
  std::optional<platform::FileInfo> info = pc.os.Stat(path);
  if (info && !info->is_folder) {
    pc.os.ReplaceFile(path, ShrinkStatus(pc.os.ReadAll(path)));
    databank::ClearCaches(pc.db);
  }
  while (platform::SecondsBetween(started, pc.os.Now().SecondsSinceMidnight()) < kShortestRun) {
    pc.os.clock().Sleep(std::chrono::milliseconds(100));
  }
  status::UnregisterApplication(st, "Ruzidi");
}

}  // namespace engine
