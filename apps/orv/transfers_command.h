// orv transfers: the transfers of this computer as the engine records them, newest first, and a
// program's two wishes about one of them: stop it, or ask for it again.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "arguments.h"

namespace orv_tool {

const OperationTable& TransferOperations();
std::string TransfersUsage();
// Whether the arguments after "transfers" ask for a listing that runs until it is stopped.
bool WatchesTransfers(const std::vector<std::string>& args);
// Checks the arguments after "transfers"; none lists the transfers once.
Call PrepareTransfers(const std::vector<std::string>& args);

}  // namespace orv_tool
