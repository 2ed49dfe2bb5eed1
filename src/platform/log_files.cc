#include "platform/log_files.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

void LogFiles::Append(std::string_view path, std::string_view bytes) {
  auto it = open_.find(path);
  struct stat named {};
  bool current = it != open_.end() && ::stat(it->second.host.c_str(), &named) == 0 &&
                 named.st_ino == it->second.inode && named.st_dev == it->second.device;
  Open& log = current ? it->second : Reopened(path);
  try {
    os_.Append(log.file, bytes);
  } catch (const FileError&) {
    // The next record starts again from the path, whatever went wrong with this file.
    open_.erase(std::string(path));
    throw;
  }
}

LogFiles::Open& LogFiles::Reopened(std::string_view path) {
  open_.erase(std::string(path));
  File file = os_.OpenLog(path);
  struct stat opened {};
  if (::fstat(file.descriptor(), &opened) != 0)
    throw FileError(errno, "open for appending", std::string(path));
  std::string host = os_.HostPath(path);
  Open log{std::move(file), std::move(host), opened.st_dev, opened.st_ino};
  return open_.emplace(std::string(path), std::move(log)).first->second;
}

}  // namespace platform
