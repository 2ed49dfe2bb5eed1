// A hit of a search as a terminal prints it, one line each: its node, URL, description, size and
// day of modification (YYYY-MM-DD), separated by TABs, or as one JSON object with the keys node,
// url, description, size and modified.
#pragma once

#include <string>

#include "nimbo/elements.h"

namespace ui_headless {

// A control character (a TAB and a line break too) or a byte that is not UTF-8 inside a field is
// shown as \xHH (text::TerminalText), so that each hit is one line of five fields.
std::string HitLine(const window::ResultRow& hit);
// Every byte of a field comes back from the JSON: a byte that is not part of UTF-8 is written as
// the lone surrogate \udcXX (XX its value), as Python reads and passes on undecodable file names.
// A hit without a date has null as "modified".
std::string HitJson(const window::ResultRow& hit);

}  // namespace ui_headless
