// What the headless front ends share: the loop that reads their commands, and the reading of a
// command's arguments.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "headless_common/command_table.h"

namespace ui_headless {

// Runs the commands of the input, one per line, each followed by a line holding only a full stop,
// until the input ends, a stop signal comes or a command gives false. Gives whether a command
// ended it: otherwise the program still has to close.
bool RunCommandLoop(std::istream& in, std::ostream& out,
                    const std::function<bool(const std::string& line)>& run);

// A line of a terminal front end: the command's word, and the rest after the first blank.
struct CommandWords {
  std::string command;
  std::string rest;
};
CommandWords SplitCommandLine(const std::string& line);

// Runs the command that the line names on the call that `make_call` makes of the rest of the
// line; a word that names no command is said on `err`. Gives false once the command closed the
// front end (the call's `open`).
template <typename Call, typename MakeCall>
bool RunLineCommand(const CommandTable<void (*)(Call& call)>& commands, std::string_view program,
                    const std::string& line, std::ostream& err, const MakeCall& make_call) {
  CommandWords words = SplitCommandLine(line);
  if (const auto* command = commands.Find(words.command)) {
    Call call = make_call(words.rest);
    command->handler(call);
    return call.open;
  }
  if (!words.command.empty()) err << program << ": unknown command '" << words.command << "'\n";
  return true;
}

// A whole decimal number and nothing else.
std::optional<int> Number(std::string_view text);
// Paths are separated by TABs when the text holds one (so they may hold blanks), else by blanks.
std::vector<std::string> Paths(const std::string& text);

}  // namespace ui_headless
