// The values a rewriting store worker writes: each longer than every earlier one under its key,
// so that every write outgrows its room and rewrites the databank.
#pragma once

#include <string>

namespace testing_support {

inline std::string GrowingValue(int i) { return "v" + std::to_string(i) + std::string(i, '.'); }

}  // namespace testing_support
