// The files that paths given by a user name: a file stands for itself, a folder for every file
// beneath it. Paths come as the user has them, virtual (C:\Music, Z:\home\me) or host paths.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"

namespace sharing {

// The virtual path of a given path: a path with a drive letter is one already (spelled with an
// upper-case drive letter and backslashes, without a backslash at its end); any other is a host
// path, taken from the current folder when relative. Nothing when no drive reaches it.
std::optional<std::string> ToVirtualPath(platform::Os& os, const std::string& given);

// Gets each file and whether to go on.
using FileVisit = std::function<bool(const std::string& path, const platform::FileInfo& info)>;

// Visits the files the given paths name, a folder's in name order before those of its
// subfolders. What cannot be visited becomes a problem and the walk goes on: a path that names
// nothing, a folder that cannot be read, a name that is not UTF-8 (a file or a folder with all
// beneath it). A folder reached a second time (through a link) is not walked again. False when
// `visit` stopped the walk.
bool WalkFiles(platform::Os& os, const std::vector<std::string>& given, const FileVisit& visit,
               std::vector<std::string>& problems);

}  // namespace sharing
