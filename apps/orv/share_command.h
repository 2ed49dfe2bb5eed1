// orv share: the files this computer shares for Nimbo, from a terminal: adding files and whole
// folders, removing them, listing them, and looking at them again.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "arguments.h"

namespace orv_tool {

std::string ShareUsage();
// Gives the exit status: 1 when some of what was asked could not be done (each said on `err`).
int RunShare(const std::vector<std::string>& args, Context& context, std::ostream& out,
             std::ostream& err);

}  // namespace orv_tool
