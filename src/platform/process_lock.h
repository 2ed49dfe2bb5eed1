// A lock that one process of a kind holds for its whole life, so that a second one of that kind
// does not start beside it. The holder writes a record into the lock file (its process, its
// start) for the others to read. Processes of another kind may share the lock instead, any number
// of them at once, while none holds it whole. The kernel ends the lock with the process however it
// ends, so a lock file left behind by a killed process holds nobody. Paths here are host paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ProcessLock {
 public:
  // Takes the lock of the file at the path, making the file when it is missing, and writes the
  // record into it; nothing when another process holds the lock. Throws FileError when the file
  // cannot be made, locked or written.
  static std::optional<ProcessLock> TryTake(const std::string& host_path, std::string_view record);
  // Takes a share of the lock of the file at the path, making the file when it is missing;
  // nothing when a process holds the lock whole. Throws FileError as TryTake does.
  static std::optional<ProcessLock> TryShare(const std::string& host_path);

  ProcessLock(ProcessLock&& other) noexcept;
  ProcessLock& operator=(ProcessLock&&) = delete;
  ProcessLock(const ProcessLock&) = delete;
  ~ProcessLock();

 private:
  explicit ProcessLock(int fd) : fd_(fd) {}
  int fd_;
};

// The record that the holder of the lock wrote; nothing when no process holds it. A holder that
// has only just taken the lock may not have written its record yet: it reads empty then.
std::optional<std::string> HeldLockRecord(const std::string& host_path);

}  // namespace platform
