// The command line of nimbo and kestrix, read with Qt's parser before any file is touched: the
// options both programs take (--help, --version, --prefix DIR, --headless) and each one's own.
// What is wrong with a command line is said on standard error with the program's usage, and the
// program ends with 2; --help and --version answer on standard output and end it with 0.
#pragma once

#include <QCommandLineParser>
#include <optional>
#include <string>

class CommandLine {
 public:
  // `usage`: the lines that show how the program is run, first of the help and after an error.
  CommandLine(std::string program, std::string usage);

  void AddOption(const QCommandLineOption& option);
  // The status the program ends with at once (help, version, a usage error), or nothing when it
  // goes on.
  std::optional<int> Parse(int argc, char** argv);

  bool IsSet(const char* name) const;
  std::optional<std::string> Value(const char* name) const;
  // Says what was wrong, as an error the parser found is said; the status to end with.
  int UsageError(const std::string& what) const;

 private:
  std::string program_;
  std::string usage_;
  QCommandLineParser parser_;
  QStringList valued_;  // the options that take a value
};
