// The programs that a process starts, followed to their end. A program it started may start
// others that are meant to outlive their starter, which would leave them to init; a process that
// adopts its orphaned descendants gets them as its own children instead, so it knows them, can
// end them when it stops, and reaps them so that none lingers as a zombie. Processes are
// named by their ids on this host.
#pragma once

#include <chrono>
#include <vector>

namespace platform {

// From now on the orphaned descendants of this process become its children.
void AdoptOrphanedDescendants();
// The children of a process, in the order of their ids; none for a process that does not run.
std::vector<int> ChildrenOf(int pid);
// The parent of a process; 0 when it does not run.
int ParentOf(int pid);
// Sends SIGTERM, which every long-running program of ours takes as a request to end as closing
// it does; throws std::system_error when the signal cannot be sent.
void AskToEnd(int pid);
// Reaps the children of this process that have ended, without waiting; gives their ids.
std::vector<int> ReapEndedChildren();
// Ends every child of this process: SIGTERM to each one's process group (a launcher's program and
// whatever it started stay together), up to `grace` for them to end, then SIGKILL. Every child is
// reaped; gives the ids of the ones that had to be killed.
std::vector<int> EndChildren(std::chrono::milliseconds grace);

}  // namespace platform
