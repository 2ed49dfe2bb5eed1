// Command-line parsing shared by the orv subcommands: the global options, and tables of
// operations that check their own arguments and print their own usage lines. Every command checks
// its whole command line before it touches a file, so a mistyped call leaves no trace.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "headless_common/command_table.h"
#include "node/computer.h"

namespace orv_tool {

// A mistake on the command line; the tool prints it with the usage line and exits with 2.
class UsageError : public std::runtime_error {
 public:
  UsageError(const std::string& message, std::string usage)
      : std::runtime_error(message), usage_(std::move(usage)) {}
  const std::string& usage() const { return usage_; }

 private:
  std::string usage_;
};

// A command that could not do what it was asked for another reason than the file system's;
// the tool prints it and exits with 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Args = std::vector<std::string>;

// "usage: orv [--prefix DIR] [--io-log] COMMAND ..."
std::string GlobalUsage();

// A command line as orv reads it: the global options, then the command and its arguments.
struct CommandLine {
  std::optional<std::string> prefix;
  bool io_log = false;
  // --help before the command or right after it, or `orv help [COMMAND]`.
  bool help = false;
  bool version = false;
  std::string command;  // empty when none was given
  Args args;            // the arguments after the command
};

// Throws a UsageError for an option it does not know and for --prefix without a folder.
CommandLine ParseCommandLine(const Args& argv);

// A whole number in the 32-bit range, or a UsageError naming what it was meant to be.
int32_t ParseWholeNumber(std::string_view text, std::string_view what, const std::string& usage);

// What an operation runs on: the computer of the prefix, and standard input.
struct Context {
  node::Computer& computer;
  std::istream& in;
  databank::Store& db() { return computer.db; }
  interface_files::Files& files() { return computer.files; }
  status::Status& status() { return computer.status; }
};

// A command whose arguments were all checked: what is left to do needs the computer. Gives the
// exit status.
using Call = std::function<int(Context& context, std::ostream& out, std::ostream& err)>;

struct Operation {
  // As the usage line shows them; "[NAME]" is optional. What is given for N must be a whole
  // number, for ID the number of a transfer, and for an optional "[--OPTION]" that option.
  std::string arguments;
  std::function<void(Context& context, const Args& args, std::ostream& out,
                     const std::string& usage)>
      run;
};
// By name; an operation's arguments are its part of the usage line.
using OperationTable = ui_headless::CommandTable<Operation>;

// "usage: orv COMMAND OP ARGS" and one line per operation.
std::string TableUsage(const std::string& command, const OperationTable& table);
// Checks args[0] of the table and the rest of args as its arguments; the call runs it.
Call PrepareFromTable(const std::string& command, const OperationTable& table, const Args& args);

}  // namespace orv_tool
