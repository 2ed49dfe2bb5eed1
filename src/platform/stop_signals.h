// SIGTERM and SIGINT end a program of ours the way closing it does: unregistered, its state
// saved. The handlers are installed first thing in main, so a signal that comes while the program
// is still starting (its timer may already answer other computers) is kept until the program can
// act on it instead of killing it half-registered.
#pragma once

namespace platform {

// From now on SIGTERM and SIGINT only note that a stop was asked for.
void CatchStopSignals();
bool StopRequested();
// Readable once a stop was asked for, so an event loop can wait on it with its other sources.
int StopSignalDescriptor();
// For the commands that have nothing to save: the signals act as usual again, and one that came
// meanwhile is delivered now.
void ReleaseStopSignals();

}  // namespace platform
