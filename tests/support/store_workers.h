// What the tests with store worker processes share: the prefix they meet on, and the count of
// each key's lines in a databank file.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "support/temp_prefix.h"

namespace testing_support {

// The folders the workers write in, and no caches in this process: every read looks at the file.
inline void PrepareForStoreWorkers(TempPrefix& p) {
  p.os().CreateFolders("C:\\Data");
  p.os().CreateFolders("C:\\Net");
  p.os().CreateFolders("C:\\TEMP");
  p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\n");
  p.db().CachesOff = true;
}

// How often each key stands in the databank file.
inline std::map<std::string, int> KeyCounts(const std::string& bytes) {
  std::map<std::string, int> counts;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) {
    if (line.find('=') != std::string::npos) ++counts[line.substr(0, line.find('='))];
  }
  return counts;
}

}  // namespace testing_support
