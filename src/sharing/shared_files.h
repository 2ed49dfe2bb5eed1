// The files this computer shares with the other computers of the cluster: the local collection
// that searches of other nodes find and that the transfer service serves from. Each entry is a
// URL "orv://" Local ID "/" virtual path, with a description, a size and a date of last change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "node/computer.h"

namespace sharing {

struct SharedFile {
  int number = 0;  // the entry's number in the collection, from 1
  std::string url;
  std::string path;  // the virtual path the URL names
  std::string description;
  int64_t size = 0;
  std::string modified;
  bool missing = false;  // the file is no longer there
};

std::vector<SharedFile> ListShared(node::Computer& pc);

struct AddProgress {
  size_t files_seen = 0;
  std::string current;
};

struct AddOutcome {
  int added = 0;
  int already_shared = 0;
  std::vector<std::string> problems;
  bool cancelled = false;
};

// Shares files and, walked through to the bottom, whole folders (virtual paths). The progress
// callback hears of every file before it is taken and stops the walk by giving false; what was
// added until then stays shared.
AddOutcome AddShared(node::Computer& pc, const std::vector<std::string>& paths,
                     const std::string& description,
                     const std::function<bool(const AddProgress&)>& progress = {});
// Takes entries out of the collection, named by their path or URL; gives how many went.
int RemoveShared(node::Computer& pc, const std::vector<std::string>& paths_or_urls);
void DescribeShared(node::Computer& pc, int number, const std::string& description);

struct RescanOutcome {
  int updated = 0;  // entries whose file changed size or date since it was recorded
  int missing = 0;
};

// Records the size and date of every shared file anew and counts those that have gone.
RescanOutcome RescanShared(node::Computer& pc);

}  // namespace sharing
