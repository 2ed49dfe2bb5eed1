/*
 * Wraps Qt's parser so that nothing here ends the process: Parse hands back an exit status or
 * nothing, and the caller acts on it. The constructor registers the shared options and the caller
 * adds its own through AddOption; both must come before Parse, which treats an unregistered option
 * as unknown. IsSet and Value then read what Parse left in the parser.
 */
#include "common/command_line.h"

#include <iostream>

#include "base/version.h"
#include "qt_common/qt_text.h"

CommandLine::CommandLine(std::string program, std::string usage)
    : program_(std::move(program)), usage_(std::move(usage)) {
  AddOption({{"h", "help"}, "Show this help and end."});
  AddOption({"version", "Show the version and end."});
  AddOption({"prefix",
             "The ORV computer to work on: a host folder made one with 'orv init' (default: "
             "$ORV_PREFIX, else ~/.orv).",
             "DIR"});
  AddOption({"headless", "Run without a display, driven by commands on standard input."});
}

void CommandLine::AddOption(const QCommandLineOption& option) {
  parser_.addOption(option);
  // Parse looks through these names for a value that is really a forgotten option. An option with
  // a short and a long name has to list the long one last, because the message puts "--" before
  // the name kept here.
  if (!option.valueName().isEmpty()) valued_.push_back(option.names().back());
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
  // parse() only reports a failure, where process() would print and exit by itself. Without an
  // unknown name the mistake is another one, such as --prefix as the last word with no value, and
  // the parser's own text is used.
  if (!parser_.parse(arguments)) {
    QStringList unknown = parser_.unknownOptionNames();
    if (unknown.isEmpty()) return UsageError(ui_qt::Bytes(parser_.errorText()));
    std::string name = ui_qt::Bytes(unknown[0]);
    return UsageError("unknown option '" + std::string(name.size() == 1 ? "-" : "--") + name + "'");
  }
  if (!parser_.positionalArguments().isEmpty()) {
    return UsageError("unexpected argument '" + ui_qt::Bytes(parser_.positionalArguments()[0]) +
                      "'");
  }
  if (parser_.isSet("help")) {
    // The parser's own usage line names the binary as it was called; ours names the program.
    std::string options = ui_qt::Bytes(parser_.helpText());
    size_t listed = options.find("Options:");
    std::cout << usage_ << "\n\n"
              << (listed == std::string::npos ? options : options.substr(listed));
    return 0;
  }
  if (parser_.isSet("version")) {
    std::cout << program_ << ' ' << base::kVersion << '\n';
    return 0;
  }
  // "--prefix --headless" forgot the folder; it did not name a folder called "--headless".
  for (const QString& name : valued_) {
    if (parser_.isSet(name) && parser_.value(name).startsWith("--")) {
      return UsageError("--" + ui_qt::Bytes(name) + " needs a value, not the option '" +
                        ui_qt::Bytes(parser_.value(name)) + "'");
    }
  }
  if (parser_.isSet("prefix") && parser_.value("prefix").isEmpty()) {
    return UsageError("--prefix needs the folder of an ORV computer");
  }
  return std::nullopt;
}

bool CommandLine::IsSet(const char* name) const { return parser_.isSet(name); }

std::optional<std::string> CommandLine::Value(const char* name) const {
  // Keeps an option that was not given apart from one given an empty value. When an option is
  // given twice, the last value counts.
  if (!parser_.isSet(name)) return std::nullopt;
  return parser_.value(name).toLocal8Bit().toStdString();
}

int CommandLine::UsageError(const std::string& what) const {
  std::cerr << program_ << ": " << what << '\n' << usage_ << '\n';
  return 2;
}
