// The commands of orv by name: what runs each and the usage line its help shows.
#pragma once

#include <functional>
#include <string>

#include "arguments.h"
#include "headless_common/command_table.h"

namespace orv_tool {

// Runs a whole command line; gives the exit status.
using CommandRun = std::function<int(const CommandLine& line)>;
using Commands = ui_headless::CommandTable<CommandRun>;

// Throws a UsageError for a word that names no command.
const Commands::Command& CommandNamed(const std::string& command);

}  // namespace orv_tool
