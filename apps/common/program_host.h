// What nimbo and kestrix stand on: the process's environment, the clock and the file system of
// the ORV computer they run on. A folder that is no computer yet is made one, and the program says
// so on standard error.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/os.h"

// Whether a window can be shown at all; without a display the programs run only --headless.
bool DisplayPresent(const platform::Environment& environment);

struct ProgramHost {
  // The prefix: `prefix` when given, else as platform::Prefix::ChooseDir chooses. The program's
  // folder is made when it is missing.
  ProgramHost(const std::optional<std::string>& prefix, const char* program,
              const char* program_folder);

  platform::Environment environment;
  platform::SystemClock clock;
  platform::Os os;
};
