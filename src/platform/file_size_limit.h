// A write past the file-size limit (RLIMIT_FSIZE, set by ulimit -f or prlimit) kills a process
// with SIGXFSZ unless the signal is ignored; ignored, the write fails with EFBIG like any other
// failed write, and the program ends the one operation (a download, a rewrite) and removes what
// it left, as it does on a full disk.
#pragma once

namespace platform {

// First thing in main; inherited by the programs it starts.
void LetWritesFailAtTheFileSizeLimit();

}  // namespace platform
