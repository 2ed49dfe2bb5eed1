// Command-line parsing shared by the orv subcommands.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

struct GlobalOptions {
  std::optional<std::string> prefix;
  bool io_log = false;
};

// Takes the options that stand before the subcommand off the front of `args`.
GlobalOptions TakeGlobalOptions(std::vector<std::string>& args);

// A whole number in the 32-bit range, or a UsageError naming what it was meant to be.
int32_t ParseWholeNumber(std::string_view text, std::string_view what, const std::string& usage);

}  // namespace orv_tool
