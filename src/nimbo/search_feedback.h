// The bottom line during a search: the nodes asked, which answered, which are still awaited and,
// once the search budget has passed, which did not answer, so that a search always ends; one
// without hits says so. What keeps this computer from searching at all is said at the click.
#pragma once

#include <string>
#include <vector>

#include "nimbo/nimbo.h"

namespace window {

inline constexpr int kDefaultSearchBudget = 5000;
inline constexpr const char* kNoEngine =
    "No message engine runs on this computer: start it with orv engine";

// The budget from the settings databank; a missing or unusable value is written back as the
// default.
int ReadSearchBudget(Nimbo& nimbo);
// Why no search can leave this computer, with what to do about it; empty when one can.
std::string WhyNothingCanBeSent(Nimbo& nimbo);
// Says on the bottom line, in red, that nothing can be sent and why.
void RefuseSearch(Nimbo& nimbo, const std::string& why);
// Follows the search just sent to the node list.
void StartSearchFeedback(Nimbo& nimbo);
// Brings the bottom line up to date with the answers so far; run by every tick.
void FollowSearch(Nimbo& nimbo);
// The nodes the followed search went to that have not answered it yet.
std::vector<std::string> SilentNodes(const Window& w);
// Whether the search budget has passed since the followed search was sent.
bool SearchBudgetPassed(Nimbo& nimbo);

}  // namespace window
