/*
 * Cuts a URL into protocol, computer and path by one shared split, and composes one from its
 * parts. ParseUrl gives the bare split; AnalyzeUrl fills in this computer's Local ID where no
 * computer was named, and logs the result.
 */
#include "messaging/urls.h"

#include "messaging/zelk.h"
#include "status/registry.h"

namespace messaging {
namespace {

struct SplitUrl {
  UrlRecord record;
  bool has_parts = false;  // a text without a ":" has none
  bool names_computer = false;
};

SplitUrl Split(std::string_view url) {
  SplitUrl split;
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return split;
  split.has_parts = true;
  split.record.Protocol = url.substr(0, colon);
  size_t slashes = url.find("//");
  std::string_view rest =
      slashes == std::string_view::npos ? url.substr(1) : url.substr(slashes + 2);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    split.record.Path = rest;
  } else {
    split.names_computer = true;
    split.record.Computer = rest.substr(0, slash);
    split.record.Path = rest.substr(slash + 1);
  }
  return split;
}

}  // namespace

UrlRecord AnalyzeUrl(Zelk& zelk, std::string_view url) {
  if (zelk.ZelkDirectory.empty()) ZelkLocate(zelk);
  SplitUrl split = Split(url);
  UrlRecord& record = split.record;
  if (split.has_parts && !split.names_computer) {
    record.Computer = status::RetrieveLocalID(zelk.io.status);
  }
  LogZelk(zelk, "Analized URL [" + std::string(url) + "]");
  LogZelk(zelk, " Protocol = [" + record.Protocol + "]");
  LogZelk(zelk, " Computer = [" + record.Computer + "]");
  LogZelk(zelk, " Path = [" + record.Path + "]");
  return record;
}

UrlRecord ParseUrl(std::string_view url) { return Split(url).record; }

std::string ComposeUrl(std::string_view computer, std::string_view path) {
  return "orv://" + std::string(computer) + "/" + std::string(path);
}

}  // namespace messaging
