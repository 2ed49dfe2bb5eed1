// The ids of the messages this node has applied, so that a message handed out again (its
// acknowledgement was lost, a server failed over, the engine was killed before it settled the
// message) is settled without being applied twice. The record is a file of one id a line, kept
// to the most recent ones: a redelivery comes within minutes, never after thousands of later
// messages.
//
// An application of a message that a kill could leave half done is begun with a pending line
// ("?<id>\t<what>") and ended with the id; one that turned out not to have happened is ended with
// "!<id>". What a killed engine left pending is found at the next start.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/os.h"

namespace engine {

class AppliedIds {
 public:
  // `path` is the record's virtual path; it is read now and made when missing.
  AppliedIds(platform::Os& os, std::string path, size_t keep = 10000);

  bool Contains(const std::string& id) const { return known_.contains(id); }
  // Appends the id to the record; one known already is not written again.
  void Record(const std::string& id);
  // Appends a pending line before a half-doable application; `what` holds no line end or tab.
  void Begin(const std::string& id, const std::string& what);
  // Ends a pending line whose application did not happen.
  void Drop(const std::string& id);
  // What the last run began and neither recorded nor dropped: (id, what), oldest first.
  const std::vector<std::pair<std::string, std::string>>& Interrupted() const {
    return interrupted_;
  }

 private:
  void Remember(const std::string& id);
  void AppendLine(const std::string& line);
  // The ids kept and the pending lines still open, as the file holds them after a cut.
  std::string Kept() const;

  platform::Os& os_;
  std::string path_;
  size_t keep_;
  std::deque<std::string> order_;
  std::unordered_set<std::string> known_;
  std::vector<std::pair<std::string, std::string>> interrupted_;
  // What this run began and has not ended yet: a cut of the file writes it again, so that a kill
  // right after the cut still finds it pending.
  std::vector<std::pair<std::string, std::string>> open_;
  size_t lines_written_ = 0;
};

}  // namespace engine
