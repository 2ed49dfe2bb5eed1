// Host-side file helpers for tests: they look at the bytes on disk directly, past the code under
// test, and clean up a prefix without ever following its drive links.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

std::string MakeTempFolder();
// Removes a prefix folder. The z: drive link points at the host's root: it is removed as a link,
// never followed.
void RemovePrefixFolder(const std::string& root);
std::string ReadHostFile(const std::string& path);
// How often `text` occurs in the file (a log, say).
int CountInHostFile(const std::string& path, std::string_view text);
void WriteHostFile(const std::string& path, std::string_view bytes);
// Files that are no regular files: a FIFO, a socket (left behind by a server that is gone), and a
// character device like /dev/zero, which only root may make (false otherwise).
void MakeFifo(const std::string& path);
void MakeSocket(const std::string& path);
bool MakeCharacterDevice(const std::string& path);

}  // namespace testing_support
