// Advisory locks on folders, by which the programs of this project keep out of each other's way
// on the files of one folder (databanks, queues) without creating any file of their own, so
// programs that do not lock see nothing. A process holds at most one lock per folder: a nested
// lock of the same folder (a read that removes an empty entry, a serial append around its
// read and write) shares it, and an exclusive one inside a shared one upgrades it for its time.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

namespace platform {

enum class LockKind { kShared, kExclusive };

class FolderLocks;

// Holds a folder's lock until it goes out of scope. An empty one holds nothing.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept
      : locks_(std::exchange(other.locks_, nullptr)), folder_(other.folder_), kind_(other.kind_) {}
  FolderLock& operator=(FolderLock&&) = delete;
  ~FolderLock();

 private:
  friend class FolderLocks;
  using FolderId = std::pair<uint64_t, uint64_t>;  // device and inode
  FolderLock(FolderLocks* locks, FolderId folder, LockKind kind)
      : locks_(locks), folder_(folder), kind_(kind) {}
  FolderLocks* locks_ = nullptr;
  FolderId folder_{};
  LockKind kind_ = LockKind::kShared;
};

class FolderLocks {
 public:
  FolderLocks() = default;
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  ~FolderLocks();

  // Waits for the lock of the host folder. A folder that does not exist gives an empty lock:
  // there is nothing in it to keep apart. Throws FileError when the lock cannot be taken.
  FolderLock Take(const std::string& host_folder, LockKind kind);

 private:
  friend class FolderLock;
  struct Held {
    int fd = -1;
    int shared = 0;
    int exclusive = 0;
  };
  void Release(FolderLock::FolderId folder, LockKind kind);

  std::map<FolderLock::FolderId, Held> held_;
};

}  // namespace platform
