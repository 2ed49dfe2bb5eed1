// A file opened to be sent to another node. Only regular files leave this computer, only from
// inside what was shared, and opening one never waits: a FIFO, a socket or a device is refused at
// once, and what is sent is at most the size the open file had.
//
// The reasons given are those the asking node records: "no such file", "no longer shared" (the
// path now leads out of what was shared, say a shared file replaced by a link), "not a regular
// file", "cannot be read: " and the system's reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "sharing/collection_databank.h"

namespace sharing {

struct ServedFile {
  std::optional<platform::File> file;
  int64_t size = 0;     // of the open file, when it was opened
  std::string refusal;  // why nothing is open; empty when the file is
};

// Opens a regular file at the path, wherever it lies (a file the user of this computer sends).
ServedFile OpenToSend(platform::Os& os, const std::string& path);

// The real places that the listed file at the path may be served from: those of the roots above
// it (the collection's, shared_roots.h) or, for an entry that no root covers (a collection written
// by hand, or before roots were kept), the real place of the folder its path names.
std::vector<std::string> ServingBounds(platform::Os& os, const std::vector<SharedRoot>& roots,
                                       const std::string& path);
// Why the file at the path is not to be served from within the bounds; empty when it is.
std::string WhyNotServed(platform::Os& os, const std::vector<std::string>& bounds,
                         const std::string& path);
// Opens a file of the local collection to serve it: it must really lie within the bounds, both
// when looked at and as the file that was opened.
ServedFile OpenSharedToSend(platform::Os& os, const std::vector<std::string>& bounds,
                            const std::string& path);

}  // namespace sharing
