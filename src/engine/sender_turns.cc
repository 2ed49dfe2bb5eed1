/*
 * Shares out the waiting messages by comparing the turn numbers that Served hands out to senders.
 */
#include "engine/sender_turns.h"

namespace engine {

SenderTurns::Queues SenderTurns::BySender(
    const std::vector<std::pair<std::string, std::string>>& waiting) {
  Queues queues;
  for (const auto& [name, sender] : waiting) queues[sender].push_back(name);
  return queues;
}

// With A served at turn 5, B at turn 3 and C not at all, C goes first, then B. Served counts from
// 1, which leaves 0 to mean never.
std::string SenderTurns::Next(const Queues& queues) const {
  const std::string* next = nullptr;
  uint64_t next_turn = 0;
  for (const auto& [sender, names] : queues) {
    auto served = last_served_.find(sender);
    uint64_t turn = served == last_served_.end() ? 0 : served->second;
    // Among senders never served, the one with the oldest message; names sort by age.
    if (!next || turn < next_turn ||
        (turn == next_turn && names.front() < queues.at(*next).front())) {
      next = &sender;
      next_turn = turn;
    }
  }
  // Empty only when no queues were given.
  return next ? *next : std::string{};
}

void SenderTurns::KeepOnly(const Queues& queues) {
  std::erase_if(last_served_, [&](const auto& entry) { return !queues.contains(entry.first); });
}

}  // namespace engine
