// Kestrix without a display: its commands, one per line, for scripts, tests and a terminal user.
// They act on the same model as the window and print what the window would show.
#pragma once

#include <iosfwd>
#include <string>

#include "kestrix/kestrix.h"

namespace kestrix_headless {

// Runs one command line. Gives false once Kestrix has been closed ("quit").
bool RunCommand(kestrix::Kestrix& kestrix, const std::string& line, std::ostream& out,
                std::ostream& err);

}  // namespace kestrix_headless
