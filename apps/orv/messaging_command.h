// The messaging commands of orv: `send`, `receive` and `url`, each a command of its own.
#pragma once

#include "arguments.h"

namespace orv_tool {

const OperationTable& MessagingOperations();
// Sending without a post-office input queue would write nothing; on the command line that is a
// failure the caller must hear of.
void RequirePostOffice(Context& c);

}  // namespace orv_tool
