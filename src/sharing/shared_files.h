// The files this computer shares for Nimbo: the local collection, kept in the file data databank
// (C:\Pathbook key "Nimbo file data") that the search service and the responder read. Any number
// of files; each file once; entries numbered 1..N in the order they were added.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "node/computer.h"

namespace sharing {

// Where the collection lies when C:\Pathbook names no file data databank: the window program's
// own folder, as it would choose.
inline constexpr const char* kDefaultFileDataDatabank = "C:\\ORV\\Nimbo\\Nimbo.dat";

struct SharedFile {
  int number = 0;    // n of the entry "FileName" n
  std::string url;   // "orv://" computer "/" virtual path
  std::string path;  // the virtual path (C:\..., Z:\...)
  std::string description;
  int64_t size = 0;
  std::string modified;  // as stored in "Modified" n
  bool missing = false;  // the file was not there at the last look
};

// The files this computer shares for Nimbo: its file data databank (Pathbook key "Nimbo file
// data"), in number order.
std::vector<SharedFile> ListShared(node::Computer& pc);

struct SharedListing {
  std::vector<SharedFile> files;
  // What is wrong with a databank written by hand (a gap in the numbering, a file given twice):
  // the numbers above are those the files get when the collection is next written.
  std::vector<std::string> problems;
};
// ListShared, with what is wrong with the databank.
SharedListing InspectShared(node::Computer& pc);

struct AddProgress {
  size_t files_seen = 0;
  std::string current;
};
struct AddOutcome {
  int added = 0;
  int already_shared = 0;
  int skipped = 0;  // links that lead out, to nothing or round; FIFOs, sockets, devices
  int refused = 0;  // names the collection's lines cannot hold
  std::vector<std::string> problems;
  bool cancelled = false;
};
// Adds files and whole folders (walked recursively), given as virtual paths or host paths (a host
// path becomes its virtual path, Z:\... or C:\...). `progress`, when given, is called now and
// then; returning false cancels (what was added so far stays).
//
// What cannot be shared is a problem of its own and the rest goes on: a path that names nothing,
// a folder that cannot be read, a computer without a Local ID, and what the rules of file_walk.h
// keep out (skipped or refused). A folder reached twice (through a link) is walked once. Where
// each given path really led is kept with the collection, as the bound of what is served.
AddOutcome AddShared(node::Computer& pc, const std::vector<std::string>& paths,
                     const std::string& description,
                     const std::function<bool(const AddProgress&)>& progress = {});
// The same, each new file described by what `describe` gives for its virtual path.
using Describer = std::function<std::string(const std::string& path)>;
AddOutcome AddShared(node::Computer& pc, const std::vector<std::string>& paths,
                     const Describer& describe,
                     const std::function<bool(const AddProgress&)>& progress = {});

// Removes the entries whose path or url is given; gives how many went. A folder's path removes
// every entry beneath it too.
int RemoveShared(node::Computer& pc, const std::vector<std::string>& paths_or_urls);

// Throws std::out_of_range when no file has the number.
void DescribeShared(node::Computer& pc, int number, const std::string& description);

struct RescanOutcome {
  int updated = 0;
  int missing = 0;
};
// Brings sizes and dates up to date and marks vanished files (missing = true in ListShared): a
// file counts as there only when it could be served, a regular file that really lies where it
// was shared. Entries that name another computer are left as they are.
RescanOutcome RescanShared(node::Computer& pc);

}  // namespace sharing
