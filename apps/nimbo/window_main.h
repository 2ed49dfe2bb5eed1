// The nimbo program with its Qt window.
#pragma once

#include <optional>
#include <string>

#include "platform/os.h"

struct WindowOptions {
  // Select this category and search for it as the window opens.
  std::optional<std::string> search;
  // Save a picture of the window into the file once the answers had time to come (for the
  // README's screenshot), then close.
  std::optional<std::string> screenshot;
  int wait_ms = 3000;
};

int RunWindow(int argc, char** argv, platform::Os& os, const WindowOptions& options);
