// How this computer's engine last reached its message servers, kept for orv status-node: one
// line such as "connected to nats://h2:4224 since 10:02:11" or "not connected: ...". It stays
// after the engine ended, so that the reason it stopped can still be read.
#pragma once

#include <string>

#include "platform/os.h"

namespace engine {

inline constexpr const char* kConnectionNote = "C:\\ORV\\Engine\\Connection.txt";

// Replaces the note; a note that cannot be written is left as it was (it only informs).
void NoteConnection(platform::Os& os, const std::string& line);
// The note; empty when there is none.
std::string NotedConnection(platform::Os& os);

}  // namespace engine
