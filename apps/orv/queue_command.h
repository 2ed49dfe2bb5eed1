// `orv queue`: write, read and take entries of a queue file as the programs of the installation do.
#pragma once

#include "arguments.h"

namespace orv_tool {

// `write` takes the entry's text from standard input, byte for byte.
const OperationTable& QueueOperations();

}  // namespace orv_tool
