#include "arguments.h"

#include <charconv>
#include <sstream>

namespace orv_tool {
namespace {

constexpr std::string_view kGlobalUsage = "usage: orv [--prefix DIR] [--io-log] COMMAND ...";

struct ArgumentCount {
  size_t required = 0;
  size_t optional = 0;
};

ArgumentCount CountArguments(const std::string& arguments) {
  ArgumentCount count;
  std::istringstream words(arguments);
  for (std::string word; words >> word;)
    ++(word.starts_with("[") ? count.optional : count.required);
  return count;
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

GlobalOptions TakeGlobalOptions(std::vector<std::string>& args) {
  GlobalOptions options;
  size_t i = 0;
  while (i < args.size() && args[i].starts_with("--")) {
    const std::string& option = args[i];
    if (option == "--io-log") {
      options.io_log = true;
      ++i;
    } else if (option == "--prefix") {
      if (i + 1 >= args.size())
        throw UsageError("--prefix needs a folder", std::string(kGlobalUsage));
      options.prefix = args[i + 1];
      i += 2;
    } else if (option.starts_with("--prefix=")) {
      options.prefix = option.substr(9);
      ++i;
    } else if (option == "--help") {
      break;
    } else {
      throw UsageError("unknown option " + option, std::string(kGlobalUsage));
    }
  }
  args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
  return options;
}

int32_t ParseWholeNumber(std::string_view text, std::string_view what, const std::string& usage) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw UsageError(std::string(what) + " must be a whole number, not '" + std::string(text) + "'",
                     usage);
  }
  return value;
}

std::string TableUsage(const std::string& command, const OperationTable& table) {
  std::string usage = "usage: orv [--prefix DIR] [--io-log] ";
  usage += command.empty() ? "COMMAND ARGS...\n  COMMAND:" : command + " OP ARGS...\n  OP:";
  for (const auto& [name, operation] : table) {
    usage += "\n    " + name + (operation.arguments.empty() ? "" : " " + operation.arguments);
  }
  return usage;
}

void RunFromTable(const std::string& command, const OperationTable& table, Context& context,
                  const Args& args, std::ostream& out) {
  if (args.empty())
    throw UsageError("no " + command + " operation given", TableUsage(command, table));
  auto it = table.find(args[0]);
  if (it == table.end()) {
    throw UsageError("unknown " + command + " operation '" + args[0] + "'",
                     TableUsage(command, table));
  }
  const Operation& operation = it->second;
  std::string usage = "usage: orv " + (command.empty() ? "" : command + " ") + it->first +
                      (operation.arguments.empty() ? "" : " " + operation.arguments);
  ArgumentCount count = CountArguments(operation.arguments);
  size_t given = args.size() - 1;
  if (given < count.required || given > count.required + count.optional) {
    std::string wanted = count.optional == 0
                             ? Plural(count.required, "argument")
                             : std::to_string(count.required) + " to " +
                                   Plural(count.required + count.optional, "argument");
    throw UsageError(it->first + " takes " + wanted + ", not " + std::to_string(given), usage);
  }
  operation.run(context, args, out, usage);
}

}  // namespace orv_tool
