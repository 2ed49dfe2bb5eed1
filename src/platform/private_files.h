// Files in a folder that other programs write as well (the cluster spool). Nothing found there is
// trusted: no link is followed, only regular files are read, and a read stops at a size cap even
// when the file grows while it is read. What this program puts there is its user's alone (folders
// 0700, files 0600), created exclusively, and a failed write leaves nothing behind. Paths here are
// host paths: the spool is a host folder shared by the computers (prefixes) of one host.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Makes the folder and any missing parent (0700), or accepts the real folder that is there; a
// link or a file in its place is refused with a FileError.
void MakePrivateFolder(const std::string& host_path);
// Whether a real folder is at the path (a link to a folder is not one).
bool IsRealFolder(const std::string& host_path);

struct CappedRead {
  std::optional<std::string> bytes;  // nothing when the file was refused
  std::string problem;               // why it was refused
  int64_t modified_ns = 0;
};
// Reads a regular file whole when it holds at most `max_bytes`. A link, a folder, a FIFO or a
// device is refused without waiting on it; so is a missing file.
CappedRead ReadRegularFile(const std::string& host_path, int64_t max_bytes);

// Creates a new file (0600) with the bytes; fails when anything, a link included, is at the path.
// When a write fails (a full disk) the file is removed again before the error goes on.
void WriteNewFile(const std::string& host_path, std::string_view bytes);
// The same with the bytes of the pieces one after another, which need not be copied into one.
void WriteNewFile(const std::string& host_path, std::initializer_list<std::string_view> pieces);
// Moves a file (or whatever is at `from`, without opening it) into a real folder under `name`,
// never replacing what is there and never following a link in the folder's place.
void MoveIntoFolder(const std::string& from, const std::string& folder, const std::string& name);
// Puts the file at `from` in the place of `to`: a link at `to` is replaced, never written through.
void ReplaceWith(const std::string& from, const std::string& to);
// Removes a file; gives whether it was there.
bool RemoveFile(const std::string& host_path);

// The same as the computer's Os offers them (Os::private_files()), so that a transport in a
// shared folder reaches the host through the one seam, as every other file operation does.
class PrivateFiles {
 public:
  void MakePrivateFolder(const std::string& host_path) { platform::MakePrivateFolder(host_path); }
  bool IsRealFolder(const std::string& host_path) { return platform::IsRealFolder(host_path); }
  CappedRead ReadRegularFile(const std::string& host_path, int64_t max_bytes) {
    return platform::ReadRegularFile(host_path, max_bytes);
  }
  void WriteNewFile(const std::string& host_path, std::string_view bytes) {
    platform::WriteNewFile(host_path, bytes);
  }
  void WriteNewFile(const std::string& host_path, std::initializer_list<std::string_view> pieces) {
    platform::WriteNewFile(host_path, pieces);
  }
  void MoveIntoFolder(const std::string& from, const std::string& folder, const std::string& name) {
    platform::MoveIntoFolder(from, folder, name);
  }
  void ReplaceWith(const std::string& from, const std::string& to) {
    platform::ReplaceWith(from, to);
  }
  bool RemoveFile(const std::string& host_path) { return platform::RemoveFile(host_path); }
};

}  // namespace platform
