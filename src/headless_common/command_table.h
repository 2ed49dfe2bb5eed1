// A table of commands by name, each with what runs it and the usage line it shows: the terminal
// front ends look up the first word of a line in theirs, and orv its command and the operations
// of its grouped commands. A table lists its commands in the order of their names.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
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
  using Commands = std::map<std::string, Command, std::less<>>;

  CommandTable(std::initializer_list<Command> commands)
      : CommandTable(std::vector<Command>(commands)) {}
  explicit CommandTable(const std::vector<Command>& commands) {
    for (const Command& command : commands) commands_.emplace(command.name, command);
  }

  // The command of this name; null for none.
  const Command* Find(std::string_view name) const {
    auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
  }
  typename Commands::const_iterator begin() const { return commands_.begin(); }
  typename Commands::const_iterator end() const { return commands_.end(); }

 private:
  Commands commands_;
};

}  // namespace ui_headless
