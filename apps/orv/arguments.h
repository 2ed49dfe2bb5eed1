// Command-line parsing shared by the orv subcommands: the global options, and tables of
// operations that check their own argument counts and print their own usage lines.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

struct GlobalOptions {
  std::optional<std::string> prefix;
  bool io_log = false;
};

// Takes the options that stand before the subcommand off the front of `args`.
GlobalOptions TakeGlobalOptions(std::vector<std::string>& args);

// A whole number in the 32-bit range, or a UsageError naming what it was meant to be.
int32_t ParseWholeNumber(std::string_view text, std::string_view what, const std::string& usage);

using Args = std::vector<std::string>;

// What an operation runs on: the computer of the prefix, and standard input.
struct Context {
  node::Computer& computer;
  std::istream& in;
  databank::Store& db() { return computer.db; }
  interface_files::Files& files() { return computer.files; }
  status::Status& status() { return computer.status; }
};

struct Operation {
  std::string arguments;  // as the usage line shows them; "[NAME]" is optional
  std::function<void(Context& context, const Args& args, std::ostream& out,
                     const std::string& usage)>
      run;
};
using OperationTable = std::map<std::string, Operation>;

// "usage: orv COMMAND OP ARGS" and one line per operation.
std::string TableUsage(const std::string& command, const OperationTable& table);
// Runs args[0] of the table with the rest of args as its arguments.
void RunFromTable(const std::string& command, const OperationTable& table, Context& context,
                  const Args& args, std::ostream& out);

}  // namespace orv_tool
