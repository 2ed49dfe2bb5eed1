#include "sharing/file_walk.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "base/text.h"
#include "sharing/shared_roots.h"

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
  Walk(platform::Os& os, const FileVisit& visit, WalkReport& report)
      : os_(os), visit_(visit), report_(report) {}

  bool Path(const std::string& given) {
    if (text::Trim(given).empty()) {
      report_.problems.push_back("an empty path names no file");
      return true;
    }
    std::optional<std::string> path = ToVirtualPath(os_, given);
    if (!path) {
      report_.problems.push_back(given + ": no drive of this computer reaches it");
      return true;
    }
    if (!NameHeld(*path)) return true;
    std::optional<platform::FileInfo> info = os_.Stat(*path);
    if (!info) {
      std::optional<platform::FileInfo> link = os_.LinkStat(*path);
      if (link && link->is_link) {
        Skip(*path, LinkProblem(*path));
      } else {
        report_.problems.push_back(*path + ": no such file or folder");
      }
      return true;
    }
    std::string real;
    try {
      real = os_.RealPath(*path);
    } catch (const platform::FileError&) {
      Skip(*path, LinkProblem(*path));
      return true;
    }
    if (info->is_folder) {
      report_.roots.push_back({*path, real});
      return !FirstSight(*info) || Folder(*path, real);
    }
    if (!info->is_regular) {
      Skip(*path, "not a regular file (a FIFO, a socket or a device)");
      return true;
    }
    report_.roots.push_back({*path, real});
    return visit_(*path, *info);
  }

 private:
  void Skip(const std::string& path, const std::string& why) {
    ++report_.skipped;
    report_.problems.push_back(path + ": " + why + ", skipped");
  }

  // Whether the collection's lines can hold the name; one they cannot is refused and told.
  bool NameHeld(const std::string& path) {
    std::string why = WhyNameCannotBeHeld(path);
    if (why.empty()) return true;
    ++report_.refused;
    report_.problems.push_back(text::Printable(path) + ": the name " + why + ", refused");
    return false;
  }

  // What is wrong with the link at the path, naming what it points at.
  std::string LinkProblem(const std::string& path) {
    std::string target = text::Printable(os_.LinkTarget(path));
    try {
      os_.RealPath(path);
    } catch (const platform::FileError& e) {
      if (e.code() == std::errc::too_many_symbolic_link_levels) {
        return "a link in a loop (to " + target + ")";
      }
    }
    return "a link to nothing (to " + target + ")";
  }

  // Whether the folder is new to this walk.
  bool FirstSight(const platform::FileInfo& folder) {
    return walked_.emplace(folder.device, folder.inode).second;
  }

  // Without recursion, so that no depth of folders can exhaust the stack. `top_real` is where the
  // folder being shared really lies; each folder on the way goes with its own real place, so a
  // link is judged without looking at the folders above it again.
  bool Folder(const std::string& top, const std::string& top_real) {
    std::vector<std::pair<std::string, std::string>> pending = {{top, top_real}};
    while (!pending.empty()) {
      auto [folder, folder_real] = std::move(pending.back());
      pending.pop_back();
      std::vector<platform::FolderEntry> entries;
      try {
        entries = os_.ListFolderEntries(folder, true);
      } catch (const platform::FileError& e) {
        report_.problems.push_back(e.shown());
        continue;
      }
      std::vector<std::pair<std::string, std::string>> subfolders;
      for (const platform::FolderEntry& entry : entries) {
        std::string path = Child(folder, entry.name);
        if (!NameHeld(path)) continue;
        std::string real = Child(folder_real, entry.name);
        if (entry.kind == platform::FileKind::kLink && !FollowLink(path, top_real, real)) {
          continue;
        }
        if (entry.kind == platform::FileKind::kOther) {
          Skip(path, "not a regular file (a FIFO, a socket or a device)");
          continue;
        }
        // What a link leads to is looked at through it; anything else the listing looked at.
        std::optional<platform::FileInfo> info =
            entry.kind == platform::FileKind::kLink ? os_.Stat(path) : entry.info;
        if (!info) {
          report_.problems.push_back(path + ": gone while its folder was read");
        } else if (info->is_folder) {
          if (FirstSight(*info)) subfolders.emplace_back(std::move(path), std::move(real));
        } else if (!info->is_regular) {
          Skip(path, "not a regular file (a FIFO, a socket or a device)");
        } else if (!visit_(path, *info)) {
          return false;
        }
      }
      pending.insert(pending.end(), std::make_move_iterator(subfolders.rbegin()),
                     std::make_move_iterator(subfolders.rend()));
    }
    return true;
  }

  // Whether the link at the path may be followed: it leads somewhere inside the folder being
  // shared. `real` becomes where it leads.
  bool FollowLink(const std::string& path, const std::string& top_real, std::string& real) {
    try {
      real = os_.RealPath(path);
    } catch (const platform::FileError&) {
      Skip(path, LinkProblem(path));
      return false;
    }
    if (Within(real, top_real)) return true;
    Skip(path, "a link out of the folder being shared (to " +
                   text::Printable(os_.LinkTarget(path)) + ")");
    return false;
  }

  platform::Os& os_;
  const FileVisit& visit_;
  WalkReport& report_;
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

std::string WhyNameCannotBeHeld(std::string_view name) {
  if (!text::IsValidUtf8(name)) return "is not valid UTF-8";
  for (char c : name) {
    if (c == '\n' || c == '\r') return "holds a line break";
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "holds a control character";
  }
  return {};
}

bool WalkFiles(platform::Os& os, const std::vector<std::string>& given, const FileVisit& visit,
               WalkReport& report) {
  Walk walk(os, visit, report);
  for (const std::string& path : given) {
    if (!walk.Path(path)) return false;
  }
  return true;
}

}  // namespace sharing
