// Ids that another party cannot guess, from the kernel's random source.
#pragma once

#include <string>

namespace platform {

// 128 random bits as 32 hexadecimal digits.
std::string RandomId();

}  // namespace platform
