#include "status/registered_programs.h"

#include <map>

#include "base/text.h"
#include "databank/entries.h"

namespace status {

std::vector<RegisteredProgram> RegisteredPrograms(databank::Store& db,
                                                  const std::string& registry) {
  std::vector<RegisteredProgram> programs;
  std::map<std::string, std::string> entries = databank::PeekAll(db, registry);
  for (const auto& [key, path] : entries) {
    if (!text::EndsWith(key, " PATH") || text::Trim(path).empty()) continue;
    RegisteredProgram program{key.substr(0, key.size() - 5)};
    std::string file = path.substr(path.find_last_of('\\') + 1);
    std::string stem = file.substr(0, file.find('.'));
    if (text::EqualsIgnoreCase(stem, program.name)) program.name = stem;
    auto running = entries.find(text::Upper(program.name) + " RUNNING");
    program.running = running != entries.end() && text::Upper(text::Trim(running->second)) == "YES";
    programs.push_back(program);
  }
  return programs;
}

}  // namespace status
