// The File module's state: the interface files' own temporary directory and path memo, its
// logging switch, the last split message and the random source of swap names. One per process
// (one per simulated computer in tests).
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "databank/store.h"

namespace interface_files {

// A received text split into the sender's address and the message.
struct SourcedText {
  std::string Source;
  std::string Body;
};

struct Files {
  explicit Files(databank::Store& db_in) : db(db_in), os(db_in.os) {}

  databank::Store& db;
  platform::Os& os;

  std::string temp_dir;
  bool initialising = false;
  std::string last_name;
  std::string last_path;
  bool CfpLogging = false;
  SourcedText last_split;
  std::minstd_rand random;
  // Per queue path: the temporary directory's stamp when it last held no swap file of an
  // unfinished removal of that queue, so that the look is not repeated while nothing changed.
  std::map<std::string, std::pair<int64_t, uint64_t>> temp_dir_clean_for;
};

}  // namespace interface_files
