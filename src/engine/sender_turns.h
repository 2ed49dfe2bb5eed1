// The messages waiting for a node are taken in turns per sender, not strictly oldest first, so
// that one node sending thousands cannot keep the others' messages waiting behind its own: the
// next message is the oldest one of the sender served longest ago (or never). Each sender's own
// messages keep their order.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace engine {

class SenderTurns {
 public:
  // The waiting messages by sender, each sender's oldest first, from (name, sender) pairs given
  // oldest first.
  using Queues = std::map<std::string, std::deque<std::string>>;
  static Queues BySender(const std::vector<std::pair<std::string, std::string>>& waiting);

  // The sender whose turn it is among those with waiting messages; none are empty.
  std::string Next(const Queues& queues) const;
  void Served(const std::string& sender) { last_served_[sender] = ++turn_; }
  // Forgets the senders with nothing waiting: one that comes back is served first.
  void KeepOnly(const Queues& queues);

 private:
  std::map<std::string, uint64_t> last_served_;
  uint64_t turn_ = 0;
};

}  // namespace engine
