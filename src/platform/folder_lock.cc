/*
 * Counts nested holds of a folder over one flock per folder. Take opens the folder, finds its
 * entry in held_ by device and inode, and raises a count; the FolderLock it returns lowers that
 * count through Release when destroyed. The last release closes the descriptor, which drops the
 * lock. FolderLocks must outlive the locks it gives, as they point back to it.
 */
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"

namespace platform {
namespace {

void Flock(int fd, LockKind kind, const std::string& folder) {
  int rc;
  do {
    rc = ::flock(fd, kind == LockKind::kShared ? LOCK_SH : LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) throw FileError(errno, "lock the folder", folder);
}

}  // namespace

FolderLock::~FolderLock() {
  if (locks_) locks_->Release(folder_, kind_);
}

FolderLocks::~FolderLocks() {
  for (auto& [folder, held] : held_) ::close(held.fd);
}

FolderLock FolderLocks::Take(const std::string& host_folder, LockKind kind) {
  int fd = ::open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw FileError(errno, "open the folder to lock it", host_folder);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close may change errno, so it is saved first.
    int error = errno;
    ::close(fd);
    throw FileError(error, "open the folder to lock it", host_folder);
  }
  // Keyed by the folder itself, not by its name: C:\x and Z:\...\drive_c\x are one folder.
  FolderLock::FolderId id{st.st_dev, st.st_ino};
  auto it = held_.find(id);
  if (it == held_.end()) {
    try {
      Flock(fd, kind, host_folder);
    } catch (...) {
      ::close(fd);
      throw;
    }
    it = held_.emplace(id, Held{fd, 0, 0}).first;
  } else {
    ::close(fd);
    if (kind == LockKind::kExclusive && it->second.exclusive == 0) {
      // An flock belongs to the open file, so the upgrade must use the held descriptor; on the
      // newly opened one it would wait for this process's own shared lock.
      Flock(it->second.fd, LockKind::kExclusive, host_folder);
    }
  }
  // Raised only after locking, so a throw leaves the counts alone.
  ++(kind == LockKind::kShared ? it->second.shared : it->second.exclusive);
  return FolderLock(this, id, kind);
}

void FolderLocks::Release(FolderLock::FolderId folder, LockKind kind) {
  auto it = held_.find(folder);
  if (it == held_.end()) return;
  Held& held = it->second;
  --(kind == LockKind::kShared ? held.shared : held.exclusive);
  if (held.shared == 0 && held.exclusive == 0) {
    ::close(held.fd);
    held_.erase(it);
  } else if (held.exclusive == 0 && kind == LockKind::kExclusive) {
    ::flock(held.fd, LOCK_SH);  // back to the shared lock the outer operation holds
  }
}

}  // namespace platform
