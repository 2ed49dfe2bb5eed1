// `orv status`: the application registry of this computer.
#pragma once

#include "arguments.h"

namespace orv_tool {

const OperationTable& StatusOperations();

}  // namespace orv_tool
