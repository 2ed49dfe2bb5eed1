// One ORV computer as a process sees it: the platform seam on its prefix and one instance of each
// module's state, wired together. A process holds one; a test may hold two.
#pragma once

#include <string>

#include "databank/store.h"
#include "interface_files/files.h"
#include "messaging/messaging.h"
#include "platform/os.h"
#include "status/status.h"

namespace node {

struct Computer {
  Computer(platform::Prefix prefix, std::string program_folder, platform::Clock& clock,
           platform::Environment environment)
      : os(std::move(prefix), std::move(program_folder), clock, std::move(environment)),
        db(os),
        files(db),
        status(files),
        io(status),
        zelk(io) {}

  platform::Os os;
  databank::Store db;
  interface_files::Files files;
  status::Status status;
  messaging::Io io;
  messaging::Zelk zelk;
};

}  // namespace node
