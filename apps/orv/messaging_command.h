// The messaging commands of orv: `send`, `receive`, `url` and `shell`, each a command of its own.
#pragma once

#include "arguments.h"

namespace orv_tool {

const OperationTable& MessagingOperations();

}  // namespace orv_tool
