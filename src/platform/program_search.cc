/*
 * Walks the PATH folders in order and compares files by their resolved paths, so two names that
 * link to one file count as the same. NameForLauncher asks FindOnPath what the bare name would
 * start.
 */
#include "platform/program_search.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "base/text.h"

namespace platform {
namespace {

std::optional<std::string> Resolved(const std::string& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  return resolved.string();
}

}  // namespace

std::optional<std::string> FindOnPath(const std::string& name, const std::string& path_variable) {
  for (const std::string& folder : text::Split(path_variable, ':')) {
    // An empty or relative entry means a folder that depends on where the program is started.
    if (folder.empty() || folder[0] != '/') continue;
    std::string candidate = folder + "/" + name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return Resolved(candidate);
    }
  }
  return std::nullopt;
}

std::string NameForLauncher(const std::string& program, const std::string& path_variable) {
  std::string name = program.substr(program.find_last_of('/') + 1);
  std::optional<std::string> found = FindOnPath(name, path_variable);
  // With /opt/a/tool given and /usr/bin/tool, a link to it, found first, both resolve to
  // /opt/a/tool and the result is "tool". A program that cannot be resolved keeps its path.
  return found && found == Resolved(program) ? name : program;
}

}  // namespace platform
