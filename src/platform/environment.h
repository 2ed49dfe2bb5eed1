// Environment variables as the system reads them (ORV, TEMP, TMP). Production code reads the
// process environment; tests hand in exactly the variables they mean, so the host's own
// environment never leaks into a test.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Environment {
 public:
  static Environment Process();
  static Environment Fixed(std::map<std::string, std::string> variables);

  // An unset variable reads as the empty text.
  std::string Get(std::string_view name) const;

 private:
  std::optional<std::map<std::string, std::string, std::less<>>> fixed_;
};

}  // namespace platform
