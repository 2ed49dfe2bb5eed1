// Swap files: a databank is rewritten by renaming it to its swap file in TempDir and copying the
// lines back. The swap file's presence tells every other writer, in this process or another
// program, that the databank is being rewritten.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "databank/store.h"

namespace databank {

// The swap path for a databank, "TempDir\DSP.<folder>.<file>.TMP"; waits while another writer
// holds it, and takes a swap file older than 7 seconds as abandoned: the lines it holds that the
// databank lacks are written back, then it is deleted.
std::string AllocateSwap(Store& db, std::string_view name);

// The swap path of the databank `name` that resolves to `path`.
std::string SwapPathOf(Store& db, std::string_view name, const std::string& path);

// A rewrite killed half-way leaves the databank's old content in its swap file. The next
// operation on the databank, of whichever program of this project, puts it back before it reads
// or writes (a swap file that a live rewrite holds, or that another databank's rewrite left, is
// not touched). Cheap while the temporary directory holds no swap file at all.
void RecoverAbandonedSwap(Store& db, std::string_view name, const std::string& path);

// The programs of this project take turns on the databanks of a folder: readers together,
// writers alone from their look at the file to the end of their write. Whoever comes first after
// a killed rewrite puts its swap file back.
platform::FolderLock TakeTurn(Store& db, std::string_view name, const std::string& path,
                              platform::LockKind kind);

struct RewriteChannels {
  int databank = 0;  // channel of the new databank file
  int swap = 0;      // channel of the swap file read
};

// Rewrites the existing databank at `path`: renames it to `swap`, copies back the lines that
// `keep` accepts, then `last_line` unless it is empty, and deletes the swap file. Lines are
// written with CR LF. When the file system fails on the way, the databank is put back as it was
// before the rewrite and the error goes on to the caller.
RewriteChannels RewriteThroughSwap(Store& db, const std::string& path, const std::string& swap,
                                   const std::function<bool(std::string_view)>& keep,
                                   std::string_view last_line);

}  // namespace databank
