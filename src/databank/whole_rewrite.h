// A databank rewritten whole in one step, for changes that touch many of its entries at once: one
// Set per entry would rewrite the file again and again. The writers of this project wait for
// their turn meanwhile, and a reader without a turn sees the old file or the new one, never a part.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "databank/store.h"

namespace databank {

// In one writer's turn on the databank: its current bytes (empty when it does not exist) go
// through `change`, and what that gives takes the file's place unless it is the same. What an
// earlier writer killed in the middle of its rewrite left is taken up or removed.
void RewriteWhole(Store& db, std::string_view name,
                  const std::function<std::string(std::string_view current)>& change);

// The databank's bytes as they are now, read in a reader's turn; empty when it does not exist.
std::string ReadWhole(Store& db, std::string_view name);

}  // namespace databank
