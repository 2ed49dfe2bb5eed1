// The nimbo program with its Qt window.
#pragma once

#include <optional>
#include <string>

#include "platform/os.h"

struct WindowOptions {
  // Select this category and search for it as the window opens.
  std::optional<std::string> search;
  // Save a picture of the window into the file once the answers had time to come (for the
  // README's screenshot), then close: after wait_ms, or once the search budget has passed and a
  // node that did not answer is named, whichever is later.
  std::optional<std::string> screenshot;
  int wait_ms = 3000;
};

int RunWindow(int argc, char** argv, platform::Os& os, const WindowOptions& options);
