// A prefix is a host folder that is one ORV computer, laid out like a Wine prefix: each drive
// letter is a link PREFIX/dosdevices/x: (C: -> ../drive_c, Z: -> /). Every Windows path text of
// the system turns into a host path here and nowhere else, so every path rule of the system (colon
// means absolute, backslashes, case-insensitive names) is decided in one place.
#pragma once

#include <sys/stat.h>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace platform {

// The host path that a virtual path names, and what a stat of it found.
struct Located {
  std::string host;
  bool exists = false;
  struct stat status {};
};

// A host path made absolute against the current folder.
std::string AbsoluteHostPath(const std::string& path);
// The host path with every link in it resolved; nothing when nothing is there.
std::optional<std::string> ResolvedHostPath(const std::string& path);

class Prefix {
 public:
  // Opens the prefix at the host folder, creating the folder, drive_c and the two drive links
  // when they are missing.
  static Prefix Open(const std::string& host_dir);
  // Opens the prefix as Open does, and when the folder was no ORV computer yet (missing, or never
  // laid out) says so on `notices`, as "PROGRAM: made a new, empty ORV computer at ...": a
  // mistyped folder becomes a computer, as every program has always made a missing one, but not
  // without the user being told.
  static Prefix OpenTelling(const std::string& host_dir, std::string_view program,
                            std::ostream& notices);

  // The host folder of the prefix: `--prefix DIR` when given, else ORV_PREFIX, else ~/.orv.
  static std::string ChooseDir(const std::optional<std::string>& flag, const Environment& env);

  const std::string& root() const { return root_; }

  // Maps a virtual path to a host path. A path without a drive is taken relative to
  // `current_folder` (or to the root of its drive when it starts with a backslash). Each
  // component is looked up by its exact spelling first and then without regard to letter case;
  // components that do not exist keep the spelling given. ".." never climbs above the drive's
  // root. Gives nothing for a text that cannot name a file (a colon inside a name).
  std::optional<Located> Locate(std::string_view virtual_path,
                                std::string_view current_folder) const;

  // The virtual path of a host path, through the drive whose target holds it most closely
  // (a file under drive_c is C:\..., anything else Z:\...).
  std::optional<std::string> VirtualPathOf(const std::string& host_path) const;

  // The drive letters of the prefix, upper-case, in order.
  std::vector<char> Drives() const;

 private:
  // Names found missing from folders, and each folder's stamp then. A loop that looks for files
  // that are not there (an empty queue, a databank not made yet) need not read their folders
  // again until they change.
  struct Absence {
    std::string folder;
    std::string name;
    struct stat folder_status {};
  };
  static constexpr size_t kAbsencesKept = 8;

  explicit Prefix(std::string root) : root_(std::move(root)) {}
  // Settles a path not there as spelled by a look at its folder, when the folder is there: the
  // name in another case, or the name known to be missing. False when the folder is not there.
  bool LookInFolder(Located& located, const std::vector<std::string_view>& parts) const;
  std::string root_;
  mutable std::vector<Absence> absences_;  // the most recent last
};

}  // namespace platform
