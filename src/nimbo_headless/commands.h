// The commands of the headless front end, one per line; after each, its output and a line
// holding only a full stop. They click, type and read the window model as a user would.
#pragma once

#include <iosfwd>
#include <string>

#include "nimbo_headless/headless_desktop.h"
#include "nimbo/nimbo.h"

namespace ui_headless {

// Runs one command line. Gives false once the window has been closed ("quit").
bool RunCommand(window::Nimbo& nimbo, HeadlessDesktop& desktop, const std::string& line,
                std::ostream& out, std::ostream& err);

}  // namespace ui_headless
