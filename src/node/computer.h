// One ORV computer as a process sees it: one instance of each module's state, wired together on
// the platform seam of its prefix. A process holds one; a test may hold two.
#pragma once

#include "databank/store.h"
#include "interface_files/files.h"
#include "messaging/messaging.h"
#include "platform/os.h"
#include "status/status.h"

namespace node {

struct Computer {
  explicit Computer(platform::Os& os_in)
      : os(os_in), db(os), files(db), status(files), io(status), zelk(io) {}

  platform::Os& os;
  databank::Store db;
  interface_files::Files files;
  status::Status status;
  messaging::Io io;
  messaging::Zelk zelk;
};

}  // namespace node
