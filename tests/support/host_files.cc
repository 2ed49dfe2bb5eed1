/*
 * Works on host paths through the standard library and POSIX calls, bypassing the prefix's drive
 * mapping. The makers of special files report failure by exception, except the character device's,
 * which returns false so that a test can go on without root.
 */
#include "support/host_files.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testing_support {

std::string MakeTempFolder() {
  // mkdtemp replaces the six X's in place, so pattern then holds the created folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void RemovePrefixFolder(const std::string& root) {
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);  // removes symlinks themselves, never their targets
}

// A file that can't be opened reads as empty, so polling callers needn't wait for it to exist.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int CountInHostFile(const std::string& path, std::string_view text) {
  std::string bytes = ReadHostFile(path);
  int count = 0;
  // Advancing by one counts overlapping matches: "aa" occurs twice in "aaa".
  for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) {
    ++count;
  }
  return count;
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0666) != 0)
    throw std::system_error(errno, std::generic_category(), path);
}

// Closing a bound socket leaves its file on disk, with nobody listening.
void MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) throw std::length_error("socket path " + path);
  path.copy(address.sun_path, path.size());
  int rc = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Saved first, because close may overwrite errno.
  int error = errno;
  close(fd);
  if (rc != 0) throw std::system_error(error, std::generic_category(), path);
}

bool MakeCharacterDevice(const std::string& path) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
}

}  // namespace testing_support
