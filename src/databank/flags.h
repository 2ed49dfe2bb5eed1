// A databank's entries about itself: its existence flag (INTERNAL FLAG = EXISTS! or DELETED!) and
// its creation stamp TDS, and "Unreal delete", which asks that deletion only mark the databank.
#pragma once

#include <string_view>

#include "databank/store.h"

namespace databank {

void EnsureDatabank(Store& db, std::string_view name);
void DeleteDatabank(Store& db, std::string_view name);

}  // namespace databank
