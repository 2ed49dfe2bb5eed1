// Where a download may write: one file of a plain name, in the folder its user chose, and never
// in a folder of the system itself (the ZELK folder, where a file is a request that the engine
// carries out; the engine's records; the queues; the spool). The name comes from another
// computer, and a request in the ZELK folder from any program of this one: the window, orv get,
// Kestrix and the engine all check a target here before they write it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "messaging/messaging.h"
#include "platform/os.h"

namespace transfers {

// The name a downloaded file takes from the path in its URL: its last name, after any "\" or "/".
std::string DownloadName(std::string_view path);

// The target of a download, its folder held open; or, when no download may write there, why
// not ("its name holds control characters", "C:\ORV\ZELK is a folder of the ORV system, ...").
struct DownloadTarget {
  std::optional<platform::Folder> folder;
  std::string name;
  std::string refusal;
};
// Opens the folder of the target, a virtual path of a folder, "\" and a name.
DownloadTarget OpenDownloadTarget(messaging::Zelk& zelk, std::string_view target);

}  // namespace transfers
