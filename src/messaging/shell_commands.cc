/*
 * Turns a numbered control command into a "Shell: " text and sends it to the engine on this
 * computer through ConsoleSend. Building the text has no side effects; sending it also records
 * what went out while console logging is on.
 */
#include "messaging/shell_commands.h"

#include "interface_files/use_log.h"
#include "messaging/console.h"

namespace messaging {

std::string ShellCommandText(std::string_view application, int command,
                             std::string_view parameter) {
  std::string p(parameter);
  switch (command) {
    case 1:
      return "Shell: IP," + p;
    case 2:
      return "Shell: Please synchronize";
    case 3:
      return "Shell: Send ID";
    case 4:
      return "Shell: Send ID List";
    case 5:
      return "Shell: ID," + p;
    case 6:
      return "Shell: Remove," + p;
    case 7:
      return "Shell: Status," + p;
    // The one command that uses the application name: for "App" it gives "Shell: Return, App: Echo
    // reply" and ignores the parameter.
    case 8:
      return "Shell: Return, " + std::string(application) + ": Echo reply";
    case 9:
      return "Shell: ORV Plug," + p;
    default:
      return {};
  }
}

void ConsoleShellCommand(Io& io, std::string_view application, std::string_view source, int command,
                         std::string_view parameter) {
  std::string text = ShellCommandText(application, command, parameter);
  // ConsoleSend gives back the source as it stands in the header, so the log shows that one and
  // not the argument.
  std::string used_source = ConsoleSend(io, source, "0.0.0.0", text);
  if (!io.ConsoleLogging) return;
  for (const std::string& line :
       {"Converted control command; output = [" + text + "]",
        "AppName = " + std::string(application), "SourceComputer = " + used_source,
        "Command = " + std::to_string(command), "Parameter = " + std::string(parameter)}) {
    interface_files::WriteLog(io.files, "Console_use.log", line);
  }
}

}  // namespace messaging
