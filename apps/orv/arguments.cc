/*
 * Turns the words of a command line into checked data and leaves the work for later.
 * ParseCommandLine splits off the global options and the command; PrepareFromTable looks up an
 * operation, checks the number and form of its arguments against its usage text, and returns a
 * Call that runs it. Mistakes leave as a UsageError that carries the usage line to print, so no
 * Call exists for a faulty command line.
 */
#include "arguments.h"

#include <charconv>
#include <sstream>

namespace orv_tool {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// What is given for an argument word of a usage line (see Operation::arguments).
void CheckArgument(std::string_view word, const std::string& given, const std::string& usage) {
  // An optional word is checked like a required one once its brackets are off: "[--OPTION]"
  // becomes "--OPTION". A word that matches no case below, such as NAME, accepts whatever is
  // given.
  if (word.starts_with('[')) word = word.substr(1, word.size() - 2);
  if (word == "N") {
    ParseWholeNumber(given, "N", usage);
  } else if (word == "ID") {
    // Nine digits at most keep the number within 32 bits, as 999999999 is below 2147483647. A sign
    // is refused too, unlike for N, which may be negative.
    if (given.empty() || given.size() > 9 ||
        given.find_first_not_of("0123456789") != std::string::npos)
      throw UsageError("ID must be the number of a transfer, not '" + given + "'", usage);
  } else if (word.starts_with("--") && given != word) {
    throw UsageError("unknown option " + given, usage);
  }
}

}  // namespace

std::string GlobalUsage() {
  return "usage: orv [--prefix DIR] [--io-log] COMMAND ...   (orv --help)";
}

CommandLine ParseCommandLine(const Args& argv) {
  CommandLine line;
  size_t i = 0;
  // Stops at the first word that is no option; an empty word or a lone "-" counts as such and is
  // taken as the command.
  for (; i < argv.size() && argv[i].size() > 1 && argv[i][0] == '-'; ++i) {
    const std::string& option = argv[i];
    if (option == "--io-log") {
      line.io_log = true;
    } else if (option == "--help" || option == "-h") {
      line.help = true;
    } else if (option == "--version") {
      line.version = true;
    } else if (option == "--prefix" || option.starts_with("--prefix=")) {
      std::string folder;
      if (option != "--prefix") {
        folder = option.substr(9);
      } else if (i + 1 < argv.size() && !argv[i + 1].starts_with('-')) {
        // A next word that starts with '-' is not taken, so "--prefix --io-log" fails below
        // instead of naming a folder. "--prefix=-x" still reaches such a folder.
        folder = argv[++i];
      }
      // An empty folder would quietly fall back to $ORV_PREFIX or ~/.orv: another computer.
      if (folder.empty()) throw UsageError("--prefix needs a folder", GlobalUsage());
      line.prefix = folder;
    } else {
      throw UsageError("unknown option " + option, GlobalUsage());
    }
  }
  if (i < argv.size() && argv[i] == "help") {
    line.help = true;
    ++i;
  }
  if (i < argv.size()) line.command = argv[i++];
  // Looked for only directly after the command; a later --help stays among the arguments for the
  // command to judge.
  if (i < argv.size() && argv[i] == "--help") {
    line.help = true;
    ++i;
  }
  line.args.assign(argv.begin() + static_cast<std::ptrdiff_t>(i), argv.end());
  return line;
}

int32_t ParseWholeNumber(std::string_view text, std::string_view what, const std::string& usage) {
  int32_t value = 0;
  // Both checks are needed: "3000000000" sets the error because it is out of range, while "12x"
  // gives 12 without an error and only the end pointer shows the rest. Leading spaces and '+' are
  // refused as well.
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
    const std::string& arguments = operation.handler.arguments;
    usage += "\n    " + name + (arguments.empty() ? "" : " " + arguments);
  }
  return usage;
}

Call PrepareFromTable(const std::string& command, const OperationTable& table, const Args& args) {
  if (args.empty())
    throw UsageError("no " + command + " operation given", TableUsage(command, table));
  const OperationTable::Command* named = table.Find(args[0]);
  if (!named) {
    throw UsageError("unknown " + command + " operation '" + args[0] + "'",
                     TableUsage(command, table));
  }
  const Operation& operation = named->handler;
  std::string usage = "usage: orv " + (command.empty() ? "" : command + " ") + named->name +
                      (operation.arguments.empty() ? "" : " " + operation.arguments);
  std::vector<std::string> words = Words(operation.arguments);
  size_t required = 0;
  for (const std::string& word : words) required += word.starts_with('[') ? 0 : 1;
  size_t optional = words.size() - required;
  size_t given = args.size() - 1;
  // For the arguments "NAME [N]" one word is required and two are allowed, so three given ones
  // fail with "takes 1 to 2 arguments, not 3". This also keeps words[i - 1] below within bounds.
  if (given < required || given > words.size()) {
    std::string wanted = optional == 0
                             ? Plural(required, "argument")
                             : std::to_string(required) + " to " + Plural(words.size(), "argument");
    throw UsageError(named->name + " takes " + wanted + ", not " + std::to_string(given), usage);
  }
  // Words are matched by position alone, so optional ones belong at the end of the usage text.
  for (size_t i = 1; i < args.size(); ++i) CheckArgument(words[i - 1], args[i], usage);
  // The operation is held by reference, so the table must outlive the Call; args and usage are
  // copies. args still starts with the operation's name, and its own arguments begin at args[1].
  return [&operation, args, usage](Context& context, std::ostream& out, std::ostream&) {
    operation.run(context, args, out, usage);
    return 0;
  };
}

}  // namespace orv_tool
