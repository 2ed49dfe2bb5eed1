#include "status/living_nodes.h"

#include "base/text.h"

namespace status {

std::vector<std::string> LivingNodes(databank::Store& db, const std::string& folder,
                                     const std::vector<std::string>& names, FlagRead read) {
  std::vector<std::string> living;
  for (const std::string& name : names) {
    std::string test = text::Upper(text::Trim(name));
    if (test.empty() || test == "ORVCREATE.DIR" || test == "0.0.0.0") continue;
    if (read(db, folder + "\\" + name, "INTERNAL FLAG") == "EXISTS!") living.push_back(name);
  }
  return living;
}

}  // namespace status
