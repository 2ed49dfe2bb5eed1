// The kestrix program with its Qt window.
#pragma once

#include <optional>
#include <string>

#include "platform/os.h"

struct WindowOptions {
  // Given, a picture of the Organizer is saved into the file once it is drawn, and Kestrix closes.
  std::optional<std::string> screenshot;
  // As the program that started Kestrix asked: "6" minimised, "4" shown without taking the focus.
  std::string window_state;
};

int RunWindow(int argc, char** argv, platform::Os& os, const WindowOptions& options);
