// Control commands for the message engine: numbered commands turned into "Shell: " texts that
// reach the engine on this computer as "DO" envelopes.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "messaging/messaging.h"

namespace messaging {

// The commands by name, in the order of their numbers (1 to 9), as the engine reads them and orv
// shell and the console send them.
// How a command's text carries what follows its name.
enum class ShellParameter {
  kNone,        // "Shell: Send ID"
  kAfterComma,  // "Shell: Remove,PC2"
  kEcho,        // "Shell: Return, <application>: Echo reply", back to the one that asks
};
struct ShellCommandName {
  const char* name;
  ShellParameter parameter;
};
inline constexpr ShellCommandName kShellCommands[] = {
    {"IP", ShellParameter::kAfterComma},      {"Please synchronize", ShellParameter::kNone},
    {"Send ID", ShellParameter::kNone},       {"Send ID List", ShellParameter::kNone},
    {"ID", ShellParameter::kAfterComma},      {"Remove", ShellParameter::kAfterComma},
    {"Status", ShellParameter::kAfterComma},  {"Return", ShellParameter::kEcho},
    {"ORV Plug", ShellParameter::kAfterComma}};
inline constexpr int kShellCommandCount = std::size(kShellCommands);

// The number of the command of this name, in any case; 0 for none.
int ShellCommandNumber(std::string_view name);

// The text of a command (1 to 9); empty for any other number.
std::string ShellCommandText(std::string_view application, int command, std::string_view parameter);
void ConsoleShellCommand(Io& io, std::string_view application, std::string_view source, int command,
                         std::string_view parameter);

}  // namespace messaging
