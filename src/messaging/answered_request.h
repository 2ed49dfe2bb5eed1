// A search service's answer names the request it answers, so that the window that asked can tell
// an answer to its search at hand from a late one to a search before: the request as it came,
// on one line.
#pragma once

#include <algorithm>
#include <string>

namespace messaging {

inline std::string AnsweredRequest(std::string request) {
  std::replace_if(
      request.begin(), request.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return request;
}

}  // namespace messaging
