// The File module's path rule: a name without a colon lies in the program folder, and a path
// that still starts with a backslash lies under the module's temporary directory.
#pragma once

#include <string>
#include <string_view>

#include "interface_files/files.h"

namespace interface_files {

std::string ResolveInterfacePath(Files& files, std::string_view name);
// Finds the temporary directory by the same search as the databank store and records it.
void InitInterfaceAccess(Files& files);

}  // namespace interface_files
