/*
 * Builds the lock on flock, which belongs to an open file and not to its path, so a ProcessLock
 * owns the descriptor and lets go by closing it. TryTake asks for the exclusive lock and TryShare
 * for a shared one, both without waiting. HeldLockRecord takes no lasting lock: it tries for a
 * share and reads the record only when that try fails.
 */
#include "platform/process_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_error.h"

namespace platform {
namespace {

bool Locked(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Close-on-exec above all: a program the holder starts must not hold the lock after it.
int OpenForLocking(const std::string& host_path) {
  int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw FileError(errno, "open for locking", host_path);
  return fd;
}

}  // namespace

std::optional<ProcessLock> ProcessLock::TryTake(const std::string& host_path,
                                                std::string_view record) {
  ProcessLock lock(OpenForLocking(host_path));
  if (!Locked(lock.fd_, LOCK_EX)) {
    if (errno == EWOULDBLOCK) return std::nullopt;
    throw FileError(errno, "lock", host_path);
  }
  // The old record is cut off only once the lock is held, so a caller that is turned away leaves
  // the holder's record as it was.
  if (::ftruncate(lock.fd_, 0) != 0 ||
      ::pwrite(lock.fd_, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size())) {
    throw FileError(errno, "write", host_path);
  }
  return lock;
}

std::optional<ProcessLock> ProcessLock::TryShare(const std::string& host_path) {
  ProcessLock lock(OpenForLocking(host_path));
  if (!Locked(lock.fd_, LOCK_SH)) {
    if (errno == EWOULDBLOCK) return std::nullopt;
    throw FileError(errno, "lock", host_path);
  }
  return lock;
}

// The emptied object keeps -1, so its destructor does not close the descriptor that the new one
// owns.
ProcessLock::ProcessLock(ProcessLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ProcessLock::~ProcessLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> HeldLockRecord(const std::string& host_path) {
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> record;
  // Processes that merely share the lock let this try through, so they are not reported as
  // holders.
  if (!Locked(fd, LOCK_SH)) {
    record.emplace();
    // A record is a few short lines; whatever else stands in the file is not read whole.
    char buffer[4096];
    ssize_t n;
    do {
      n = ::pread(fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) record->assign(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return record;
}

}  // namespace platform
