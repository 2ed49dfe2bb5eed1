// A search service's answer names the request it answers, so that the window that asked can tell
// an answer to its search at hand from a late one to a search before: the request as it came,
// on one line.
#pragma once

#include <algorithm>
#include <string>

namespace messaging {

// An answer cut short (a searcher's table files only so many rows) says so in one more entry
// beside its hits, "<node>'s <databank> search results in all", which holds how many hits the
// node found. Its key begins as the hits' keys do, so that a program that knows nothing of it
// files it and clears it with them, and counts no hit for it.
inline constexpr const char* kResultsInAll = "results in all";

inline std::string AnsweredRequest(std::string request) {
  std::replace_if(
      request.begin(), request.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return request;
}

}  // namespace messaging
