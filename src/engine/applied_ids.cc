#include "engine/applied_ids.h"

#include <sstream>

namespace engine {

AppliedIds::AppliedIds(platform::Os& os, std::string path, size_t keep)
    : os_(os), path_(std::move(path)), keep_(keep) {
  if (!os_.IsFile(path_)) {
    os_.ReplaceFile(path_, "");
    return;
  }
  std::istringstream lines(os_.ReadAll(path_));
  for (std::string id; std::getline(lines, id);) {
    if (!id.empty()) Remember(id);
  }
  // The file only grows while the engine runs; each start cuts it back to what is kept.
  std::string kept;
  for (const std::string& id : order_) kept += id + "\n";
  os_.ReplaceFile(path_, kept);
}

void AppliedIds::Record(const std::string& id) {
  platform::File file = os_.OpenAppend(path_);
  os_.Append(file, id + "\n");
  os_.Close(file);
  Remember(id);
}

void AppliedIds::Remember(const std::string& id) {
  if (!known_.insert(id).second) return;
  order_.push_back(id);
  if (order_.size() > keep_) {
    known_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace engine
