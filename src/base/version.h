// The version of the programs of this installation, as --version prints it and the Debian package
// carries it. CMake reads it from here, so it is written in one place.
#pragma once

namespace base {

inline constexpr const char* kVersion = "1.0.0";

}  // namespace base
