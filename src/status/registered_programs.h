// The programs of this computer as the application registry lists them, from one read of it
// without the caches and without a log line: for a front end that shows them.
#pragma once

#include <string>
#include <vector>

#include "databank/store.h"

namespace status {

struct RegisteredProgram {
  std::string name;
  bool running = false;
};

// A name as its program file spells it where that file bears it (the registry's keys are read in
// upper case). `registry` is the STATUS databank.
std::vector<RegisteredProgram> RegisteredPrograms(databank::Store& db, const std::string& registry);

}  // namespace status
