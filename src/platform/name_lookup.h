// Finding a name in a folder as Windows does, without regard to letter case: the one rule for
// every lookup of the platform layer, whether it walks a path or works from an open folder.
#pragma once

#include <dirent.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The entry of an open folder listing whose name equals `name` without regard to letter case;
// the smallest such name when several differ only in case, so the choice does not depend on
// directory order. Reads the listing to its end; closing it is the caller's.
std::optional<std::string> EntryIgnoringCase(DIR* listing, std::string_view name);

}  // namespace platform
