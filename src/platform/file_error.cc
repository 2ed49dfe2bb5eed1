/*
 * Builds two texts for one failed operation. The constructors fix what() with the virtual path
 * alone, while shown() composes the longer text on request, resolving the host path at that
 * moment. ShownText picks between them by the error's dynamic type, so callers can pass it any
 * std::exception.
 */
#include "platform/file_error.h"

#include <limits.h>
#include <stdlib.h>

namespace platform {
namespace {

// The host path with the links of its existing folders resolved (dosdevices/c: is drive_c), so
// that a person finds the file where `ls` shows it.
std::string RealHostPath(const std::string& host_path) {
  std::string rest;
  std::string folder = host_path;
  char buffer[PATH_MAX];
  // realpath fails on a path that does not exist, so names are cut from the end until a folder
  // resolves. With /a/b/new.dat missing and /a/b a link to /r, rest becomes /new.dat and the
  // result is /r/new.dat.
  while (!folder.empty()) {
    if (realpath(folder.c_str(), buffer)) return buffer + rest;
    size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) break;
    rest = folder.substr(slash) + rest;
    folder.erase(slash);
  }
  return host_path;
}

class PlatformCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "platform"; }
  std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

std::error_code NotRegularFile() {
  static const PlatformCategory category;
  // The value must not be 0, which an error_code takes as success.
  return {1, category};
}

FileError::FileError(std::error_code error, const std::string& operation, const std::string& path,
                     const std::string& host_path)
    : std::system_error(error, "cannot " + operation + " " + path),
      operation_(operation),
      path_(path),
      host_path_(host_path) {}

FileError::FileError(int error_number, const std::string& operation, const std::string& path,
                     const std::string& host_path)
    : std::system_error(error_number, std::generic_category(), "cannot " + operation + " " + path),
      operation_(operation),
      path_(path),
      host_path_(host_path) {}

std::string FileError::shown() const {
  if (host_path_.empty()) return what();
  return "cannot " + operation_ + " " + path_ + " (" + RealHostPath(host_path_) +
         "): " + code().message();
}

std::string ShownText(const std::exception& error) {
  if (const auto* file_error = dynamic_cast<const FileError*>(&error)) return file_error->shown();
  return error.what();
}

}  // namespace platform
