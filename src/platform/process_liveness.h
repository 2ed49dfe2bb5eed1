// Whether a process of this host still runs, for records that name the process that wrote them.
#pragma once

namespace platform {

bool ProcessRuns(int pid);

}  // namespace platform
