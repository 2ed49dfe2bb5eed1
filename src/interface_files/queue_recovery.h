// A queue removal that is killed half-way (the queue moved to its swap file, the entries after
// the top not yet all written back) leaves those entries only in the swap file. The next program
// of this project that touches the queue finishes the removal before it reads or writes: the
// entries after the top go back in order, ahead of anything written since, and none twice.
#pragma once

#include <string>

#include "interface_files/files.h"

namespace interface_files {

// The swap files of removals of the queue at `path` (its resolved path) whose remover is gone
// are carried back into the queue. Cheap when the temporary directory has not changed since the
// last look found nothing.
void FinishAbandonedRemovals(Files& files, const std::string& path);

// The bytes of a queue from its second entry header on: what a removal of the top entry keeps.
std::string AfterTopEntry(std::string_view queue_bytes);

}  // namespace interface_files
