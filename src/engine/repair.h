// The repair program ("Ruzidi"): shrinks the STATUS databank. Blank lines, lines without a key or
// value, and every later line of a key that occurs twice go (reads take the first); the blank
// padding that in-place overwrites leave behind is trimmed away.
#pragma once

#include <string>

#include "node/computer.h"

namespace engine {

// The shrunk content of a STATUS databank.
std::string ShrinkStatus(const std::string& content);
// Registers itself running, shrinks the STATUS databank, and sets itself not running.
void RepairStatus(node::Computer& pc);

}  // namespace engine
