// How a databank name becomes a path: names holding a colon are absolute, other names lie in the
// program's folder (RunPath), and a path that still starts with a backslash lies under TempDir.
#pragma once

#include <string>
#include <string_view>

#include "databank/store.h"

namespace databank {

inline constexpr std::string_view kPathbook = "C:\\Pathbook";

std::string ResolvePath(Store& db, std::string_view name);
// Finds TempDir ("Temporary path" in C:\Pathbook, else ORV, TEMP, TMP, else the program folder,
// stored back into C:\Pathbook when it was missing there) and RunPath.
void InitDatabankAccess(Store& db);

}  // namespace databank
