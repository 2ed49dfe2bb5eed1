// Whether a process of this host still runs, for records that name the process that wrote them. A
// process that has ended runs no more, though its parent has not yet taken its exit status.
#pragma once

namespace platform {

bool ProcessRuns(int pid);

}  // namespace platform
