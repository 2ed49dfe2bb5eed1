// The files that paths given by a user name: a file stands for itself, a folder for every file
// beneath it. Paths come as the user has them, virtual (C:\Music, Z:\home\me) or host paths.
//
// What is shared stays inside what the user chose. In a folder, a link is followed only when
// where it really leads lies inside the folder being shared; a link out of it, to nothing or
// round in a loop is skipped and told with what it points at. A FIFO, a socket or a device is
// never shared, in a folder or given alone; a single file given as a link is shared when it leads
// to a regular file. A name that the collection's lines cannot hold (a line break or another
// control character, or bytes that are not UTF-8) is refused, never stored under another name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "sharing/collection_databank.h"

namespace sharing {

// The virtual path of a given path: a path with a drive letter is one already (spelled with an
// upper-case drive letter and backslashes, without a backslash at its end); any other is a host
// path, taken from the current folder when relative. Nothing when no drive reaches it.
std::optional<std::string> ToVirtualPath(platform::Os& os, const std::string& given);

// Why a line of the collection cannot hold the name; empty when it can.
std::string WhyNameCannotBeHeld(std::string_view name);

// Gets each file and whether to go on.
using FileVisit = std::function<bool(const std::string& path, const platform::FileInfo& info)>;

struct WalkReport {
  // One for each given path that led to something shared: where it really lay.
  std::vector<SharedRoot> roots;
  // What was not shared and why, a line each, with what is not a choice of the rules (a path
  // that names nothing, a folder that cannot be read).
  std::vector<std::string> problems;
  int skipped = 0;  // links out, to nothing or in a loop; FIFOs, sockets, devices
  int refused = 0;  // names the collection cannot hold (a folder's counts once)
};

// Visits the files the given paths name, a folder's in name order before those of its
// subfolders. What cannot be visited is told in the report and the walk goes on. A folder
// reached a second time (through a link inside the tree) is not walked again. False when `visit`
// stopped the walk.
bool WalkFiles(platform::Os& os, const std::vector<std::string>& given, const FileVisit& visit,
               WalkReport& report);

}  // namespace sharing
