/*
 * Turns Windows path texts into host paths and back, by way of the drive links in the prefix's
 * dosdevices folder. Open lays that folder out and resolves the root that later lookups start
 * from. Locate splits a text into components and tries three ways of rising cost: a stat of the
 * spelling given, a look at the last folder, then a walk down from the drive. The middle way keeps
 * the names it did not find in absences_ from one call to the next, and VirtualPathOf goes
 * backwards by comparing resolved drive targets.
 */
#include "platform/prefix.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <system_error>

#include "base/text.h"
#include "platform/name_lookup.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A letter and a colon are enough, with no separator after them: "C:a" passes, and Locate takes it
// from the drive's root, the same as "C:\a".
bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Creates missing parents first by calling itself on the path up to the last slash; the recursion
// ends at a folder that exists, at "/" or at a name without a slash. EEXIST counts as success, so
// another process may create the same folder meanwhile.
void MakeFolder(const std::string& path) {
  size_t parent = path.find_last_of('/');
  if (parent != std::string::npos && parent > 0 && access(path.c_str(), F_OK) != 0) {
    MakeFolder(path.substr(0, parent));
  }
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "cannot create prefix folder " + path);
  }
}

void MakeLink(const std::string& target, const std::string& link) {
  struct stat st {};
  // lstat looks at the link itself, so a drive link that is already there stays as it is, even
  // when it points elsewhere or to nothing.
  if (lstat(link.c_str(), &st) == 0) return;
  if (symlink(target.c_str(), link.c_str()) != 0 && errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "cannot create drive link " + link);
  }
}

// The entry of `folder` whose name equals `name` without regard to letter case.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found = EntryIgnoringCase(dir, name);
  closedir(dir);
  return found;
}

// Adding, removing or renaming an entry moves a folder's modification time; device and inode tell
// apart another folder that has since taken the same path.
bool SameStamp(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string Canonical(const std::string& host_path) {
  char buffer[PATH_MAX];
  if (realpath(host_path.c_str(), buffer)) return buffer;
  return host_path;
}

// The path with a drive: as given, or taken relative to the current folder (or to the root of
// its drive when it starts with a backslash).
std::string WithDrive(std::string_view virtual_path, std::string_view current_folder) {
  if (HasDrive(virtual_path)) return std::string(virtual_path);
  if (!virtual_path.empty() && IsSeparator(virtual_path[0])) {
    return std::string(current_folder.substr(0, 2)) + std::string(virtual_path);
  }
  return std::string(current_folder) + "\\" + std::string(virtual_path);
}

// The components of a path after its drive, with "." and ".." taken away; ".." never climbs above
// the drive's root. Nothing for a path with a colon inside a name.
std::optional<std::vector<std::string_view>> Components(std::string_view full) {
  std::vector<std::string_view> parts;
  // Needs a text that begins with a drive, which Locate checks first. The parts returned are views
  // into that text, so it must outlive them.
  std::string_view rest = full.substr(2);
  if (rest.find(':') != std::string_view::npos) return std::nullopt;
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(pos, end - pos);
    if (part == "..") {
      // With nothing left to drop, ".." is ignored: "C:\a\..\..\b" gives just "b".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  return parts;
}

// The host path found walking down from the drive, taking each component in the spelling that
// exists on disk, until a component is missing altogether; the rest keep the spelling given.
std::string WalkDown(const std::string& drive, const std::vector<std::string_view>& parts) {
  std::string walked = drive;
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    std::string exact = walked + "/" + std::string(parts[i]);
    struct stat st {};
    if (stat(exact.c_str(), &st) == 0) {
      walked = std::move(exact);
      continue;
    }
    // Reached when the exact spelling fails, so a name that matches exactly wins over one that
    // differs in case.
    std::optional<std::string> other = FindIgnoringCase(walked, parts[i]);
    if (!other) break;
    walked += "/" + *other;
  }
  for (; i < parts.size(); ++i) (walked += '/') += parts[i];
  return walked;
}

}  // namespace

std::string AbsoluteHostPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return path;
  return std::string(buffer) + "/" + path;
}

std::optional<std::string> ResolvedHostPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return std::nullopt;
  return std::string(buffer);
}

Prefix Prefix::Open(const std::string& host_dir) {
  std::string root = host_dir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  MakeFolder(root);
  MakeFolder(root + "/drive_c");
  MakeFolder(root + "/dosdevices");
  // The target is relative to dosdevices, so the link still holds when the whole prefix folder is
  // moved.
  MakeLink("../drive_c", root + "/dosdevices/c:");
  MakeLink("/", root + "/dosdevices/z:");
  // Resolved last, because realpath needs the folder to exist.
  return Prefix(Canonical(root));
}

Prefix Prefix::OpenTelling(const std::string& host_dir, std::string_view program,
                           std::ostream& notices) {
  struct stat st {};
  // Must be looked at before Open, which creates the link.
  bool new_computer = stat((host_dir + "/dosdevices/c:").c_str(), &st) != 0;
  Prefix prefix = Open(host_dir);
  if (new_computer) {
    notices << program << ": made a new, empty ORV computer at " << prefix.root()
            << ", where there was none (is the folder mistyped? orv init --node NAME makes a node"
               " of a cluster)\n";
  }
  return prefix;
}

std::string Prefix::ChooseDir(const std::optional<std::string>& flag, const Environment& env) {
  if (flag && !flag->empty()) return *flag;
  std::string from_env = env.Get("ORV_PREFIX");
  if (!from_env.empty()) return from_env;
  std::string home = env.Get("HOME");
  return (home.empty() ? std::string(".") : home) + "/.orv";
}

std::optional<Located> Prefix::Locate(std::string_view virtual_path,
                                      std::string_view current_folder) const {
  std::string full = WithDrive(virtual_path, current_folder);
  if (!HasDrive(full)) return std::nullopt;
  std::optional<std::vector<std::string_view>> parts = Components(full);
  if (!parts) return std::nullopt;

  Located located;
  std::string drive = root_ + "/dosdevices/";
  // Setting bit 0x20 makes the letter lower-case ('C', 0x43, becomes 'c', 0x63), as the drive
  // links are named.
  drive += static_cast<char>(full[0] | 0x20);
  drive += ':';
  located.host = drive;
  for (std::string_view part : *parts) (located.host += '/') += part;
  if (stat(located.host.c_str(), &located.status) == 0) {
    located.exists = true;
    return located;
  }
  if (LookInFolder(located, *parts)) return located;
  located.host = WalkDown(drive, *parts);
  located.exists = stat(located.host.c_str(), &located.status) == 0;
  return located;
}

// Not there as spelled. Most often the folder is, and only the file is missing or spelled in
// another case: one look at the folder settles that.
bool Prefix::LookInFolder(Located& located, const std::vector<std::string_view>& parts) const {
  if (parts.empty()) return false;
  // Cuts the last component and its slash: ".../c:/Data/in.txt" loses 6 + 1 characters and leaves
  // ".../c:/Data".
  std::string folder = located.host.substr(0, located.host.size() - parts.back().size() - 1);
  struct stat folder_status {};
  // False sends Locate on to WalkDown, since a folder higher up may be the one spelled in another
  // case.
  if (stat(folder.c_str(), &folder_status) != 0 || !S_ISDIR(folder_status.st_mode)) return false;
  for (const Absence& absence : absences_) {
    if (absence.name == parts.back() && absence.folder == folder &&
        SameStamp(absence.folder_status, folder_status)) {
      // The folder has not changed since the name was missing, so the listing is skipped; located
      // keeps the spelling given, with exists still false.
      return true;
    }
  }
  struct timespec looked {};
  // Both the folder's stamp and this time are taken before the listing is read, so a change during
  // the reading cannot pass for one already seen. With a folder changed at second 100, a look at
  // 101 is not remembered, but one at 102 is.
  clock_gettime(CLOCK_REALTIME, &looked);
  if (std::optional<std::string> other = FindIgnoringCase(folder, parts.back())) {
    located.host = folder + "/" + *other;
    located.exists = stat(located.host.c_str(), &located.status) == 0;
  } else if (folder_status.st_mtim.tv_sec + 1 < looked.tv_sec) {
    // A folder's time has the grain of the kernel's clock tick: only one that changed well
    // before the look shows for sure a change that comes after it.
    std::erase_if(absences_, [&](const Absence& absence) {
      return absence.name == parts.back() && absence.folder == folder;
    });
    // The oldest record goes first; a hit does not move a record to the back.
    if (absences_.size() == kAbsencesKept) absences_.erase(absences_.begin());
    absences_.push_back({folder, std::string(parts.back()), folder_status});
  }
  return true;
}

std::optional<std::string> Prefix::VirtualPathOf(const std::string& host_path) const {
  std::string host = Canonical(host_path);
  char best_letter = 0;
  std::string best_target;
  for (char letter : Drives()) {
    std::string link = root_ + "/dosdevices/" + static_cast<char>(letter | 0x20) + ":";
    // Canonical hands back its input when it cannot resolve it, which is how the next line knows a
    // dangling link.
    std::string target = Canonical(link);
    if (target == link) continue;  // a dangling link reaches nothing
    // The slash check keeps "/p/drive_cc" out of a drive whose target is "/p/drive_c".
    bool inside = host == target || target == "/" ||
                  (text::StartsWith(host, target) && host[target.size()] == '/');
    // The longest target wins, so a file under drive_c becomes C: although Z: holds it too;
    // between equal targets the first letter in order stays.
    if (inside && (best_letter == 0 || target.size() > best_target.size())) {
      best_letter = letter;
      best_target = target;
    }
  }
  if (best_letter == 0) return std::nullopt;
  // The rest must begin with a slash: for the target "/" the whole path is kept, so "/etc/hosts"
  // becomes "Z:\etc\hosts".
  std::string rest = host.substr(best_target == "/" ? 0 : best_target.size());
  std::replace(rest.begin(), rest.end(), '/', '\\');
  if (rest.empty()) rest = "\\";
  return std::string{best_letter, ':'} + rest;
}

// Takes just lower-case names such as "c:", the form Locate builds. Sorting is needed because
// readdir promises no order; without dosdevices the list is empty.
std::vector<char> Prefix::Drives() const {
  std::vector<char> letters;
  DIR* dir = opendir((root_ + "/dosdevices").c_str());
  if (!dir) return letters;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() == 2 && name[1] == ':' && name[0] >= 'a' && name[0] <= 'z') {
      letters.push_back(static_cast<char>(name[0] - 'a' + 'A'));
    }
  }
  closedir(dir);
  std::sort(letters.begin(), letters.end());
  return letters;
}

}  // namespace platform
