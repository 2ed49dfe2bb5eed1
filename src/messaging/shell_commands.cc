/*
 * Looks commands up in the kShellCommands table by name or by number, builds their text and hands
 * it to ConsoleSend. A number is the table index plus one, so the table's order fixes what each
 * number means.
 */
#include "messaging/shell_commands.h"

#include "base/text.h"
#include "interface_files/use_log.h"
#include "messaging/console.h"

namespace messaging {

int ShellCommandNumber(std::string_view name) {
  for (int number = 1; number <= kShellCommandCount; ++number) {
    if (text::EqualsIgnoreCase(name, kShellCommands[number - 1].name)) return number;
  }
  return 0;
}

std::string ShellCommandText(std::string_view application, int command,
                             std::string_view parameter) {
  // Also catches the 0 that ShellCommandNumber gives for an unknown name, which would index the
  // table at -1.
  if (command < 1 || command > kShellCommandCount) return {};
  const ShellCommandName& shell_command = kShellCommands[command - 1];
  std::string text = "Shell: " + std::string(shell_command.name);
  switch (shell_command.parameter) {
    case ShellParameter::kNone:
      return text;
    case ShellParameter::kAfterComma:
      return text + "," + std::string(parameter);
    case ShellParameter::kEcho:
      // The parameter is left out here, as it is for kNone.
      return text + ", " + std::string(application) + ": Echo reply";
  }
  return {};
}

void ConsoleShellCommand(Io& io, std::string_view application, std::string_view source, int command,
                         std::string_view parameter) {
  std::string text = ShellCommandText(application, command, parameter);
  // Sent whether or not logging is on. The returned source is kept because the log records it as
  // it stands in the header.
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
