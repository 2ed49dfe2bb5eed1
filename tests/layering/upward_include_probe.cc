// A databank source that reaches for the engine, two floors and more above it: the build must
// refuse it. Only the test of the floors builds this file.
#include "engine/engine.h"
