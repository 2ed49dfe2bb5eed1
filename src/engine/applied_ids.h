// The ids of the messages this node has applied, so that a message the server hands out again
// (its acknowledgement was lost, or a server failed over) is settled without being applied twice.
// The record is a file of one id a line, kept to the most recent ones: a redelivery comes within
// minutes, never after thousands of later messages.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>

#include "platform/os.h"

namespace engine {

class AppliedIds {
 public:
  // `path` is the record's virtual path; it is read now and made when missing.
  AppliedIds(platform::Os& os, std::string path, size_t keep = 10000);

  bool Contains(const std::string& id) const { return known_.contains(id); }
  // Appends the id to the record before the message is acknowledged.
  void Record(const std::string& id);

 private:
  void Remember(const std::string& id);

  platform::Os& os_;
  std::string path_;
  size_t keep_;
  std::deque<std::string> order_;
  std::unordered_set<std::string> known_;
};

}  // namespace engine
