/*
 * Finds a user's ids for HandOver to apply and opens folders for passage; a failed lookup reads as
 * no user, while the other two throw FileError.
 */
#include "platform/file_owners.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_error.h"

namespace platform {

std::optional<HostUser> FindHostUser(const std::string& name) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // An unknown name is no error: the call returns 0 and leaves found null.
  if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::nullopt;
  }
  return HostUser{name, found->pw_uid, found->pw_gid};
}

void HandOver(const std::string& host_path, const HostUser& user) {
  if (::fchownat(AT_FDCWD, host_path.c_str(), user.uid, user.gid, AT_SYMLINK_NOFOLLOW) != 0) {
    throw FileError(errno, "give to the user " + user.name, host_path);
  }
}

void OpenForPassage(const std::string& host_path) {
  struct stat status {};
  // lstat looks at a link itself, so a link to a folder is refused.
  if (::lstat(host_path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    throw FileError(ENOTDIR, "open for passage (it is no folder)", host_path);
  }
  if (::chmod(host_path.c_str(), 0711) != 0) {
    throw FileError(errno, "open for passage", host_path);
  }
}

}  // namespace platform
