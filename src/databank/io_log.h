// Database_IO.log: the databank store's record of every operation, in the folder of the program
// file. Callers check IOLogOn themselves (the swap time-out line is written regardless).
#pragma once

#include <initializer_list>
#include <string_view>

#include "databank/store.h"

namespace databank {

// Restarts the log: with keepPrevious the last run survives as Database_IO.log.x.
void StartDatabaseIOLog(Store& db, bool keepPrevious);
void LogDatabaseIO(Store& db, std::string_view message);
// One operation's records, written at once.
void LogDatabaseIO(Store& db, std::initializer_list<std::string_view> messages);

}  // namespace databank
