#include "sharing/file_walk.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/text.h"

namespace sharing {
namespace {

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string Child(const std::string& folder, const std::string& name) {
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

class Walk {
 public:
  Walk(platform::Os& os, const FileVisit& visit, std::vector<std::string>& problems)
      : os_(os), visit_(visit), problems_(problems) {}

  bool Path(const std::string& given) {
    if (text::Trim(given).empty()) {
      problems_.push_back("an empty path names no file");
      return true;
    }
    std::optional<std::string> path = ToVirtualPath(os_, given);
    if (!path) {
      problems_.push_back(given + ": no drive of this computer reaches it");
      return true;
    }
    if (!text::IsValidUtf8(*path)) {
      problems_.push_back(text::Printable(*path) + ": the name is not valid UTF-8, not shared");
      return true;
    }
    std::optional<platform::FileInfo> info = os_.Stat(*path);
    if (!info) {
      problems_.push_back(*path + ": no such file or folder");
      return true;
    }
    if (!info->is_folder) return visit_(*path, *info);
    return FirstSight(*info) ? Folder(*path) : true;
  }

 private:
  // Whether the folder is new to this walk.
  bool FirstSight(const platform::FileInfo& folder) {
    return walked_.emplace(folder.device, folder.inode).second;
  }

  // Without recursion, so that no depth of folders can exhaust the stack.
  bool Folder(const std::string& top) {
    std::vector<std::string> pending = {top};
    while (!pending.empty()) {
      std::string folder = std::move(pending.back());
      pending.pop_back();
      std::vector<std::string> names;
      try {
        names = os_.ListFolder(folder);
      } catch (const platform::FileError& e) {
        problems_.push_back(e.shown());
        continue;
      }
      std::vector<std::string> subfolders;
      for (const std::string& name : names) {
        std::string path = Child(folder, name);
        if (!text::IsValidUtf8(name)) {
          problems_.push_back(text::Printable(path) + ": the name is not valid UTF-8, not shared");
          continue;
        }
        std::optional<platform::FileInfo> info = os_.Stat(path);
        if (!info) {
          problems_.push_back(path + ": gone while its folder was read, or a link to nothing");
        } else if (info->is_folder) {
          if (FirstSight(*info)) subfolders.push_back(std::move(path));
        } else if (!visit_(path, *info)) {
          return false;
        }
      }
      pending.insert(pending.end(), std::make_move_iterator(subfolders.rbegin()),
                     std::make_move_iterator(subfolders.rend()));
    }
    return true;
  }

  platform::Os& os_;
  const FileVisit& visit_;
  std::vector<std::string>& problems_;
  std::set<std::pair<uint64_t, uint64_t>> walked_;  // device and inode of each folder seen
};

}  // namespace

std::optional<std::string> ToVirtualPath(platform::Os& os, const std::string& given) {
  if (!HasDrive(given)) return os.VirtualPathOf(platform::AbsoluteHostPath(given));
  std::string path = given;
  path[0] = text::UpperChar(path[0]);
  std::replace(path.begin(), path.end(), '/', '\\');
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

bool WalkFiles(platform::Os& os, const std::vector<std::string>& given, const FileVisit& visit,
               std::vector<std::string>& problems) {
  Walk walk(os, visit, problems);
  for (const std::string& path : given) {
    if (!walk.Path(path)) return false;
  }
  return true;
}

}  // namespace sharing
