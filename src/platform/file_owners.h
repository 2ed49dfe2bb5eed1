// Files that a program running as another user of the host must reach: the message servers'
// configuration, written by the administrator and handed to the user the servers run as. Paths
// are host paths; a link in the place of a file is never followed.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct HostUser {
  std::string name;
  unsigned uid = 0;
  unsigned gid = 0;  // the user's own group
};

// Nothing when the host has no such user.
std::optional<HostUser> FindHostUser(const std::string& name);
// Makes the user and its group the owners of the file or folder; its mode stays. Throws a
// FileError when that is not allowed (only root gives files away).
void HandOver(const std::string& host_path, const HostUser& user);
// Lets every user pass through the folder to a file whose name it knows and whose mode lets it in,
// without listing the folder (0711).
void OpenForPassage(const std::string& host_path);

}  // namespace platform
