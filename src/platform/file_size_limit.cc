/*
 * Sets the process-wide disposition of SIGXFSZ, so it covers every thread.
 */
#include "platform/file_size_limit.h"

#include <signal.h>

namespace platform {

void LetWritesFailAtTheFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
