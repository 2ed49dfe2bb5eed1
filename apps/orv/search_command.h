// orv search: searches the cluster from a terminal as the Nimbo window's [find] does, through the
// message engine of this computer, and prints each hit as it arrives.
#pragma once

#include <string>
#include <vector>

#include "arguments.h"

namespace orv_tool {

std::string SearchUsage();
// Checks the arguments after "search". The call gives the exit status: 0 with a hit, 1 without
// one or when nothing could be sent.
Call PrepareSearch(const std::vector<std::string>& args);

}  // namespace orv_tool
