/*
 * Builds the ground a program runs on, in the order the members are declared: the environment
 * first, then the clock, then the file system, whose construction uses both.
 */
#include "common/program_host.h"

#include <iostream>

#include "platform/prefix.h"

// Looks only at whether a variable is set; no connection to a display is tried.
bool DisplayPresent(const platform::Environment& environment) {
  return !environment.Get("DISPLAY").empty() || !environment.Get("WAYLAND_DISPLAY").empty() ||
         !environment.Get("QT_QPA_PLATFORM").empty();
}

ProgramHost::ProgramHost(const std::optional<std::string>& prefix, const char* program,
                         const char* program_folder)
    : environment(platform::Environment::Process()),
      os(platform::Prefix::OpenTelling(platform::Prefix::ChooseDir(prefix, environment), program,
                                       std::cerr),
         program_folder, clock, environment) {
  os.CreateFolders(program_folder);
}
