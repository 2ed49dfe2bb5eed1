// How a databank name becomes a path: names holding a colon are absolute, other names lie in the
// program's folder (RunPath), and a path that still starts with a backslash lies under TempDir.
#pragma once

#include <string>
#include <string_view>

#include "databank/store.h"

namespace databank {

inline constexpr std::string_view kPathbook = "C:\\Pathbook";

std::string ResolvePath(Store& db, std::string_view name);
// Finds TempDir and RunPath.
void InitDatabankAccess(Store& db);
// The temporary directory of this computer: "Temporary path" in C:\Pathbook, else the variable
// ORV, TEMP or TMP, else the program folder; stored into C:\Pathbook when it was missing there.
std::string FindTemporaryDirectory(Store& db);

}  // namespace databank
