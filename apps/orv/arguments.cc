#include "arguments.h"

#include <charconv>

namespace orv_tool {

inline constexpr std::string_view kGlobalUsage = "usage: orv [--prefix DIR] [--io-log] COMMAND ...";

GlobalOptions TakeGlobalOptions(std::vector<std::string>& args) {
  GlobalOptions options;
  size_t i = 0;
  while (i < args.size() && args[i].starts_with("--")) {
    const std::string& option = args[i];
    if (option == "--io-log") {
      options.io_log = true;
      ++i;
    } else if (option == "--prefix") {
      if (i + 1 >= args.size()) throw UsageError("--prefix needs a folder", std::string(kGlobalUsage));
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

}  // namespace orv_tool
