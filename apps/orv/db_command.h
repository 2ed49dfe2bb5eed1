// `orv db`: one databank operation per call, or a batch of them read from standard input (one per
// line, fields separated by TAB) so that the caches work across them as in the running program.
#pragma once

#include <iosfwd>

#include "arguments.h"

namespace orv_tool {

const OperationTable& DbOperations();

// Runs every line of `in`; a failing line is reported on `err` with its line number and the rest
// still run. Gives the exit status: 2 when a line was a wrong call, else 1 when the file system
// refused one, else 0.
int RunDbBatch(Context& context, std::ostream& out, std::ostream& err);

}  // namespace orv_tool
