// Which host file a program name starts when a shell looks it up in PATH, and which name a
// launcher gives a program so that it starts that very file.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The resolved host path of the first executable file `name` in the absolute folders of
// `path_variable` (colon-separated, as in the environment).
std::optional<std::string> FindOnPath(const std::string& name, const std::string& path_variable);

// `program` (a host path) by its bare name when PATH finds that same file under that name,
// else the path itself.
std::string NameForLauncher(const std::string& program, const std::string& path_variable);

}  // namespace platform
