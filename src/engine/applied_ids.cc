/*
 * Replays the record at start to rebuild the known ids and the applications left pending, then
 * keeps memory and file in step. Each change is appended to the file before the lists in memory
 * follow. Whenever the file is cut, it is written anew from those lists.
 */
#include "engine/applied_ids.h"

#include <algorithm>
#include <sstream>

namespace engine {
namespace {

void Erase(std::vector<std::pair<std::string, std::string>>& pending, const std::string& id) {
  std::erase_if(pending, [&](const auto& entry) { return entry.first == id; });
}

}  // namespace

AppliedIds::AppliedIds(platform::Os& os, std::string path, size_t keep)
    : os_(os), path_(std::move(path)), keep_(keep) {
  if (!os_.IsFile(path_)) {
    os_.ReplaceFile(path_, "");
    return;
  }
  std::istringstream lines(os_.ReadAll(path_));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (line[0] == '?') {
      size_t tab = line.find('\t');
      if (tab != std::string::npos) {
        // For "?a\tmove" the tab is at 2, giving id "a" and what "move"; a line without a tab is
        // skipped.
        interrupted_.emplace_back(line.substr(1, tab - 1), line.substr(tab + 1));
      }
    } else if (line[0] == '!') {
      Erase(interrupted_, line.substr(1));
    } else {
      Erase(interrupted_, line);
      Remember(line);
    }
  }
  // The file only grows while the engine runs; each start cuts it back to what is kept.
  os_.ReplaceFile(path_, Kept());
}

// Pending lines come after the ids, because reading an id erases an earlier pending line of the
// same id.
std::string AppliedIds::Kept() const {
  std::string kept;
  for (const std::string& id : order_) kept += id + "\n";
  for (const auto& [id, what] : interrupted_) kept += "?" + id + "\t" + what + "\n";
  for (const auto& [id, what] : open_) kept += "?" + id + "\t" + what + "\n";
  return kept;
}

void AppliedIds::Record(const std::string& id) {
  if (Contains(id)) return;
  AppendLine(id);
  Remember(id);
  Erase(interrupted_, id);
  Erase(open_, id);
}

void AppliedIds::Begin(const std::string& id, const std::string& what) {
  AppendLine("?" + id + "\t" + what);
  open_.emplace_back(id, what);
}

void AppliedIds::Drop(const std::string& id) {
  AppendLine("!" + id);
  Erase(interrupted_, id);
  Erase(open_, id);
}

// Callers change the lists only afterwards, so a cut writes the state before this line and the
// append completes it.
void AppliedIds::AppendLine(const std::string& line) {
  // A long run cuts the record back too, once it holds twice what is kept.
  if (++lines_written_ > 2 * keep_) {
    os_.ReplaceFile(path_, Kept());
    lines_written_ = order_.size() + interrupted_.size() + open_.size();
  }
  platform::File file = os_.OpenAppend(path_);
  os_.Append(file, line + "\n");
  os_.Close(file);
}

void AppliedIds::Remember(const std::string& id) {
  if (!known_.insert(id).second) return;
  order_.push_back(id);
  if (order_.size() > keep_) {
    // The set entry goes first, since pop_front destroys the string that front() refers to.
    known_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace engine
