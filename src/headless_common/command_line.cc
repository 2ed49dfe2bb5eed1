#include "headless_common/command_line.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/stop_signals.h"

namespace ui_headless {

bool RunCommandLoop(std::istream& in, std::ostream& out,
                    const std::function<bool(const std::string& line)>& run) {
  // A stop signal interrupts the wait for the next line, which then ends the loop.
  for (std::string line; !platform::StopRequested() && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool open = run(line);
    out << ".\n" << std::flush;
    if (!open) return true;
  }
  return false;
}

CommandWords SplitCommandLine(const std::string& line) {
  size_t blank = line.find(' ');
  return {line.substr(0, blank),
          blank == std::string::npos ? std::string{} : line.substr(blank + 1)};
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string> Paths(const std::string& text) {
  std::vector<std::string> paths;
  char separator = text.find('\t') != std::string::npos ? '\t' : ' ';
  std::istringstream in(text);
  for (std::string path; std::getline(in, path, separator);) {
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}

}  // namespace ui_headless
