/*
 * Reads a variable from the fixed map when there is one, else from the process.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

Environment Environment::Process() { return Environment{}; }

Environment Environment::Fixed(std::map<std::string, std::string> variables) {
  Environment env;
  env.fixed_.emplace(variables.begin(), variables.end());
  return env;
}

std::string Environment::Get(std::string_view name) const {
  // An empty map is still a fixed one, so Fixed({}) never falls through to getenv.
  if (fixed_) {
    auto it = fixed_->find(name);
    return it == fixed_->end() ? std::string{} : it->second;
  }
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::string(value) : std::string{};
}

}  // namespace platform
