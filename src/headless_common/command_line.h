// What the headless front ends share: the loop that reads their commands, and the reading of a
// command's arguments.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A whole decimal number and nothing else.
std::optional<int> Number(std::string_view text);
// Paths are separated by TABs when the text holds one (so they may hold blanks), else by blanks.
std::vector<std::string> Paths(const std::string& text);

}  // namespace ui_headless
