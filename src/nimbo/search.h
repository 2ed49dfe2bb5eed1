// Searching: "[find]" asks the search service of every cluster node to search one databank; the
// receive timer's tick then follows the service's answers, asks each node for the details of
// every new hit, files the items that come back, hands other nodes' requests to the responder,
// and sets its own next interval.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_watch.h"
#include "nimbo/nimbo.h"

namespace window {

void OnFindClick(Nimbo& nimbo);
// One tick of the main loop; gives (and sets) the timer's next interval in milliseconds.
int Reciever(Nimbo& nimbo);
// Where a change means that the next tick has work: a text in the inbox, the search service's
// answers in the data variables, or the engine's record of a download the bottom line follows.
// The front ends run a tick at once then, besides their timer.
std::vector<platform::WatchedFolder> TickWatch(Nimbo& nimbo);
// Files the rest of an "Item" message (URL, description, size, date) into the next row.
void FileItem(Nimbo& nimbo, std::string_view rest);

// The identifier that names a hit in a detail request.
std::string ResultIdentifier(std::string_view search_databank, std::string_view hit);
// The interval after an idle tick: it doubles at first, then creeps up to half the pulse.
int NextIdleInterval(int interval, int pulse);
// The databank in which this computer notes the hits already asked of a node.
std::string NodeResultsDatabank(Nimbo& nimbo, const std::string& node);

}  // namespace window
