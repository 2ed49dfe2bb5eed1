// Texts for an application arrive in its inbox, a queue file from which the application takes
// its entries. The engine appends a message's text once, whatever moment it is killed at, and
// lets an inbox hold only a bounded backlog: the texts beyond it wait where they are (in the
// transport, or the post office) until the application has taken entries.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/engine.h"

namespace engine {

inline constexpr int kInboxEntriesHeld = 200;
inline constexpr int64_t kInboxBytesHeld = 1 << 20;

// What a text meets when its application's inbox holds the backlog already.
class InboxFull : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the inbox (virtual path) takes one more entry of `entry_bytes`: it holds fewer than
// kInboxEntriesHeld entries and, with the entry, at most kInboxBytesHeld bytes. An empty inbox
// takes any one entry, so that no text waits for ever.
bool InboxHasRoom(platform::Os& os, const std::string& inbox, int64_t entry_bytes);

// Appends the text as an entry of the inbox, or throws InboxFull. With the message's id, the
// append happens once for the id: it is begun in the record of applied ids, and the entry is
// kept beside the inbox (where whoever takes entries off the inbox notes what it takes) until
// the id is recorded.
void AppendToInbox(Engine& engine, const std::string& inbox, const std::string& text,
                   const std::string& id);

// For each append that a killed engine left between its beginning and its record, decides from
// the inbox, and from what was taken off it since, whether the entry got in: if so its id is
// recorded and the message, handed out again, is settled without a second entry.
void SettleInterruptedAppends(Engine& engine);

}  // namespace engine
