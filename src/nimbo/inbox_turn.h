// Who takes the texts off this computer's inbox of Nimbo. The responder reads it tick by tick; a
// search from a terminal reads it for as long as the search runs, answering in its own ticks what
// the responder would, and the responder leaves the inbox alone meanwhile, so that no answer of
// the search goes astray. A window cannot hand its inbox over, its own search may be running: it
// marks itself open for as long as it is, and no search from a terminal starts beside it.
#pragma once

#include <optional>
#include <string>

#include "platform/os.h"
#include "platform/process_lock.h"

namespace window {

inline constexpr const char* kInboxTurn = "C:\\ORV\\Nimbo\\Inbox turn.lock";
inline constexpr const char* kWindowOpen = "C:\\ORV\\Nimbo\\Window open.lock";

// Takes the inbox for a search from a terminal as soon as the responder's tick running now has
// ended; nothing when another search from a terminal holds it, whose record `holder` then gets.
std::optional<platform::ProcessLock> TakeInbox(platform::Os& os, std::string& holder);
// The responder's turn at the inbox for one tick; nothing while a terminal's search holds it.
std::optional<platform::ProcessLock> TakeTickTurn(platform::Os& os);
// Marks a window open on this computer for as long as the mark lives.
std::optional<platform::ProcessLock> MarkWindowOpen(platform::Os& os);
// Whether a window of this computer has marked itself open.
bool WindowOpen(platform::Os& os);

}  // namespace window
