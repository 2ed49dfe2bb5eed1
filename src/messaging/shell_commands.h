// Control commands for the message engine: numbered commands turned into "Shell: " texts that
// reach the engine on this computer as "DO" envelopes.
#pragma once

#include <string>
#include <string_view>

#include "messaging/messaging.h"

namespace messaging {

// The text of a command (1 to 9); empty for any other number.
std::string ShellCommandText(std::string_view application, int command, std::string_view parameter);
void ConsoleShellCommand(Io& io, std::string_view application, std::string_view source, int command,
                         std::string_view parameter);

}  // namespace messaging
