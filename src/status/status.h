// The STATUS module's state: where the STATUS databank lies (empty until it has been located)
// and the module's logging switch.
#pragma once

#include <string>

#include "interface_files/files.h"

namespace status {

struct Status {
  explicit Status(interface_files::Files& files_in)
      : files(files_in), db(files_in.db), os(files_in.os) {}

  interface_files::Files& files;
  databank::Store& db;
  platform::Os& os;

  std::string path;
  bool StatusLogging = false;
};

}  // namespace status
