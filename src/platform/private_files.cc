/*
 * Wraps POSIX file calls, leaving the refusal of links and of names in use to open and rename
 * flags where files are read, created or moved into a folder. ReadRegularFile reports a refusal as
 * text in its result, while the functions that make, move or delete throw FileError with the errno
 * value. Open files are held by a Descriptor, so early returns and throws close them too.
 * WriteNewFile and then ReplaceWith, on one file system, put a file under its final name with its
 * bytes already written.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_error.h"

namespace platform {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Empty for a bare name and for a folder right under the root, which ends the recursion in
// MakePrivateFolder: "/a/b" gives "/a", and "/a" gives nothing.
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string{} : path.substr(0, slash);
}

}  // namespace

bool IsRealFolder(const std::string& host_path) {
  struct stat status {};
  return ::lstat(host_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void MakePrivateFolder(const std::string& host_path) {
  struct stat status {};
  if (::lstat(host_path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return;
    throw FileError(ENOTDIR, "use as a folder (it is a link or a file)", host_path);
  }
  std::string parent = ParentOf(host_path);
  if (!parent.empty() && ::access(parent.c_str(), F_OK) != 0) MakePrivateFolder(parent);
  if (::mkdir(host_path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw FileError(errno, "create the folder", host_path);
  }
  // EEXIST means that something appeared here after the lstat above, so the path is looked at
  // again: a real folder made by another process is accepted.
  if (!IsRealFolder(host_path)) {
    throw FileError(ENOTDIR, "use as a folder (it is a link or a file)", host_path);
  }
}

CappedRead ReadRegularFile(const std::string& host_path, int64_t max_bytes) {
  CappedRead result;
  // O_NONBLOCK: opening a FIFO must not wait for a writer that never comes.
  Descriptor fd(OpenRetrying(host_path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) {
    result.problem = errno == ELOOP ? "a link, not a regular file"
                                    : std::string("cannot be opened: ") + std::strerror(errno);
    return result;
  }
  struct stat status {};
  // The type is asked of the open descriptor, not of the path, so the file checked is the very
  // file read, even when the path is renamed meanwhile.
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    result.problem = "not a regular file";
    return result;
  }
  std::string too_big = "too big (more than " + std::to_string(max_bytes) + " bytes)";
  if (status.st_size > max_bytes) {
    result.problem = too_big;
    return result;
  }
  result.modified_ns =
      static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::min<int64_t>(status.st_size, max_bytes)));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.problem = "cannot be read";
      return result;
    }
    if (n == 0) break;
    // Tested before the append, so `bytes` stays within the cap: with a cap of 100000, a first
    // read of 65536 is kept, and a second of 40000 would make 105536 and is refused.
    if (static_cast<int64_t>(bytes.size()) + n > max_bytes) {
      result.problem = too_big;  // it grew while it was read
      return result;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  result.bytes = std::move(bytes);
  return result;
}

void WriteNewFile(const std::string& host_path, std::string_view bytes) {
  WriteNewFile(host_path, {bytes});
}

void WriteNewFile(const std::string& host_path, std::initializer_list<std::string_view> pieces) {
  Descriptor fd(OpenRetrying(host_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
  if (fd.get() < 0) throw FileError(errno, "create", host_path);
  for (std::string_view bytes : pieces) {
    size_t written = 0;
    while (written < bytes.size()) {
      ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Saved first, because unlink may change errno. A write that takes nothing sets no errno,
        // so it counts as EIO instead of being tried forever.
        int error = n < 0 ? errno : EIO;
        ::unlink(host_path.c_str());
        throw FileError(error, "write", host_path);
      }
      written += static_cast<size_t>(n);
    }
  }
}

void MoveIntoFolder(const std::string& from, const std::string& folder, const std::string& name) {
  // The folder stays open during the rename, so the file lands in the folder that passed the check
  // even when its path is replaced in between.
  Descriptor target(OpenRetrying(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
  if (target.get() < 0) throw FileError(errno, "open the folder", folder);
  if (::renameat2(AT_FDCWD, from.c_str(), target.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
    throw FileError(errno, "move " + from + " into", folder + "/" + name);
  }
}

void ReplaceWith(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw FileError(errno, "move " + from + " to", to);
}

bool RemoveFile(const std::string& host_path) {
  if (::unlink(host_path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  throw FileError(errno, "delete", host_path);
}

}  // namespace platform
