// Texts that reached this computer addressed "User: " (for the user at this computer). The engine
// keeps each one as it routes it; any program of this computer may read them.
//
// They are kept in a databank (Pathbook key "ORVC User messages"): every program of this computer
// reads a databank in its turn, so none sees half a message, and a person can look at it with
// orv db. The last kKeptUserMessages are kept in numbered slots used in rotation ("Message<n>",
// "Message<n> from", "Message<n> received") with the count of all texts so far under "Received",
// so the file stays bounded without renumbering anything. A databank value is one line, trimmed:
// the texts are stored with their line ends, control bytes, "%" and outer blanks written as "%XX",
// and a text that is too long is cut, so no text can add an entry or break a line.
#pragma once

#include <string>
#include <vector>

#include "node/computer.h"

namespace transfers {

inline constexpr int kKeptUserMessages = 200;
// The bytes of a text that are kept; a longer text is cut, and says so.
inline constexpr size_t kKeptTextBytes = 4096;

struct UserMessage {
  std::string from;
  std::string text;
  std::string received;  // the local date and time it came, "mm-dd-yyyy hh:mm:ss"
};

// The databank that holds them.
std::string UserMessagesDatabank(node::Computer& pc);
// Keeps a text that came for the user from the computer `from`; the oldest goes beyond the cap.
void KeepUserMessage(node::Computer& pc, const std::string& from, const std::string& text);
// Texts that reached this computer addressed "User: " (for the user at this computer), oldest
// first.
std::vector<UserMessage> UserMessages(node::Computer& pc);

}  // namespace transfers
