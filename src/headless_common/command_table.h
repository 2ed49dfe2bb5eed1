// A table of commands by name, each with what runs it and the usage line it shows: the terminal
// front ends look up the first word of a line in theirs, and orv its command.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ui_headless {

template <typename Handler>
struct NamedCommand {
  std::string name;
  Handler handler;
  std::string usage = {};  // empty where the command shows none of its own
};

template <typename Handler>
class CommandTable {
 public:
  using Command = NamedCommand<Handler>;

  CommandTable(std::initializer_list<Command> commands) : commands_(commands) {}
  explicit CommandTable(std::vector<Command> commands) : commands_(std::move(commands)) {}

  // The command of this name; null for none.
  const Command* Find(std::string_view name) const {
    for (const Command& command : commands_) {
      if (command.name == name) return &command;
    }
    return nullptr;
  }

 private:
  std::vector<Command> commands_;
};

}  // namespace ui_headless
