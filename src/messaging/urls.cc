#include "messaging/urls.h"

#include "messaging/zelk.h"
#include "status/registry.h"

namespace messaging {

UrlRecord AnalyzeUrl(Zelk& zelk, std::string_view url) {
  if (zelk.ZelkDirectory.empty()) ZelkLocate(zelk);
  UrlRecord record;
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return record;
  record.Protocol = url.substr(0, colon);
  size_t slashes = url.find("//");
  std::string_view rest =
      slashes == std::string_view::npos ? url.substr(1) : url.substr(slashes + 2);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    record.Computer = status::RetrieveLocalID(zelk.io.status);
    record.Path = rest;
  } else {
    record.Computer = rest.substr(0, slash);
    record.Path = rest.substr(slash + 1);
  }
  LogZelk(zelk, "Analized URL [" + std::string(url) + "]");
  LogZelk(zelk, " Protocol = [" + record.Protocol + "]");
  LogZelk(zelk, " Computer = [" + record.Computer + "]");
  LogZelk(zelk, " Path = [" + record.Path + "]");
  return record;
}

}  // namespace messaging
