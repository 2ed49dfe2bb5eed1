// A hit of a search as a terminal prints it, one line each: its node, URL, description, size and
// day of modification (YYYY-MM-DD), separated by TABs, or as one JSON object with the keys node,
// url, description, size and modified.
#pragma once

#include <string>

#include "window/elements.h"

namespace ui_headless {

// A TAB, a line break or a carriage return inside a field becomes a blank.
std::string HitLine(const window::ResultRow& hit);
// A text that is not UTF-8 is read as Latin-1; a hit without a date has null as "modified".
std::string HitJson(const window::ResultRow& hit);

}  // namespace ui_headless
