// `orv db`: one databank operation per call, or a batch of them read from standard input (one per
// line, fields separated by TAB) so that the caches work across them as in the running program.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "databank/store.h"

namespace orv_tool {

// Runs the operation args[0] with its arguments and prints its result, if it has one, followed
// by a newline. Throws UsageError for a wrong call and platform::FileError when the file system
// refuses.
void RunDbOperation(databank::Store& db, const std::vector<std::string>& args, std::ostream& out);

// Runs every line of `in`; a failing line is reported on `err` with its line number and the rest
// still run. Gives the exit status: 2 when a line was a wrong call, else 1 when the file system
// refused one, else 0.
int RunDbBatch(databank::Store& db, std::istream& in, std::ostream& out, std::ostream& err);

std::string DbUsage();

}  // namespace orv_tool
