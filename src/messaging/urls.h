// URLs of the ORV network: "orv://" computer "/" path, the path being the file's local path on
// that computer.
#pragma once

#include <string>
#include <string_view>

#include "messaging/messaging.h"

namespace messaging {

struct UrlRecord {
  std::string Protocol;
  std::string Computer;
  std::string Path;
  bool operator==(const UrlRecord&) const = default;
};

// Splits a URL. Without a ":" every part is empty; without a "/" after the computer the computer
// is this computer's Local ID and the rest is the path.
UrlRecord AnalyzeUrl(Zelk& zelk, std::string_view url);
// The same split without a look at the registry and without a record in the ZELK log: a URL
// without a "/" after the computer names no computer.
UrlRecord ParseUrl(std::string_view url);
// The URL of the file at a path on a computer.
std::string ComposeUrl(std::string_view computer, std::string_view path);

}  // namespace messaging
