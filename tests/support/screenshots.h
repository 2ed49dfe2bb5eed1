// A program's picture of its own window drawn under Xvfb, as a user's display would draw it, and
// the check that the picture shows a window rather than a blank surface.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

// Whether xvfb-run is there to start a program on a virtual display.
bool XvfbRunInstalled();

// Runs `argv` under xvfb-run on a display of its own.
ProcessResult RunUnderXvfb(const std::vector<std::string>& argv);

// Succeeds when the picture at `path` reads and shows more colours than a blank window has.
::testing::AssertionResult IsADrawnWindow(const std::string& path);

}  // namespace testing_support
