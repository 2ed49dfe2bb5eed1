// What ends the rest of an idle loop: a change in a folder it waits on, a descriptor that became
// readable (what a source other than a folder signals through), or a stop signal. The
// folders are watched with inotify; one that cannot be watched (missing, or no watches left) is
// not, and the rest then ends by its time-out, so the loop still looks there now and then.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct WatchedFolder {
  std::string host;  // the folder's host path
  // Given, only a change to the entry of this name counts, whatever its case (lookups ignore
  // case): a folder that also holds files the loop writes itself, such as its logs, would
  // otherwise wake it for nothing.
  std::string only_name = {};
  bool operator==(const WatchedFolder&) const = default;
};

class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Waits on exactly these folders from now on. Cheap when they are the ones of the last call.
  void WaitOn(const std::vector<WatchedFolder>& folders);
  // Also ends a rest while the descriptor is readable; whoever owns it reads it empty, or every
  // rest ends at once.
  void AlsoWakeOn(int descriptor) { descriptor_ = descriptor; }
  // Rests until a folder waited on changes, a stop is asked for or the time-out passes; gives
  // whether anything came. Changes since the last rest count, so none is ever missed.
  bool Rest(std::chrono::milliseconds timeout);
  // Readable when a change may have come, for an event loop that waits on many sources; Rest
  // with no time-out then tells whether one did.
  int descriptor() const { return inotify_; }

 private:
  // Reads the waiting events; notes whether one of them counts.
  void TakeEvents();

  int inotify_ = -1;
  int descriptor_ = -1;
  bool changed_ = false;
  std::vector<WatchedFolder> wanted_;
  bool all_watched_ = false;
  std::map<int, std::vector<WatchedFolder>> watches_;  // by watch descriptor
};

}  // namespace platform
