// The state of the two messaging modules: IO (the console transport and the shell commands) and
// ZELK (messages for the ZELK interface, URLs and transfer requests). One each per process.
#pragma once

#include <string>

#include "status/status.h"

namespace messaging {

struct Io {
  explicit Io(status::Status& status_in)
      : status(status_in), files(status_in.files), db(status_in.db), os(status_in.os) {}

  status::Status& status;
  interface_files::Files& files;
  databank::Store& db;
  platform::Os& os;

  std::string LastSourceComputer;  // the sender of the last entry taken from an inbox
  bool ConsoleLogging = false;
};

struct Zelk {
  explicit Zelk(Io& io_in) : io(io_in) {}

  Io& io;

  std::string ZelkDirectory;  // the ZELK interface directory; empty until located
  bool ZelkLogging = false;
  std::string ZelkLastSource;  // the sender of the last ZelkReceive
};

}  // namespace messaging
