// Parsed copies of recently read databank files, so that a read which misses the result caches
// costs one look at the file instead of opening and scanning it. A copy stands for one state of
// its file: it is used only while the file keeps the size, last-write time, last-change time and
// inode it was read with. A file changed only moments before it is read is not kept, since a
// second change within the same tick of the file system's clock could leave all four as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/os.h"

namespace databank {

struct Store;

// A databank file read whole: its lines, where each lies, and the first entry of every key.
class FileCopy {
 public:
  struct Line {
    size_t start = 0;   // byte offset of its first byte in the file
    size_t length = 0;  // without the line end
  };

  // Lines split as the line reader splits them.
  explicit FileCopy(std::string bytes);
  FileCopy(const FileCopy&) = delete;
  FileCopy& operator=(const FileCopy&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  std::string_view Text(const Line& line) const {
    return std::string_view(bytes_).substr(line.start, line.length);
  }
  // The first line whose key equals the key (both trimmed, letter case ignored), as a read from
  // the top finds it; nothing when none does.
  const Line* FirstEntry(std::string_view key) const;
  bool ended_with_line_end() const { return ended_with_line_end_; }
  // Where the serial list of the keys prefix1, prefix2, ... ends: the first number whose key has
  // no entry or one with an empty value. One pass over the keys, then remembered.
  int32_t FirstGap(std::string_view prefix) const;
  // About the memory it holds.
  size_t Footprint() const;

 private:
  struct KeyHash {
    size_t operator()(std::string_view key) const;
  };
  struct KeyEquals {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::string bytes_;
  std::vector<Line> lines_;
  std::unordered_map<std::string_view, size_t, KeyHash, KeyEquals> first_entry_;  // into bytes_
  bool ended_with_line_end_ = true;
  // By upper-cased prefix; a copy never changes, so neither do they.
  mutable std::unordered_map<std::string, int32_t> gaps_;
};

// The copies a store keeps: the most recently used ones, within a count and a memory budget. A
// file bigger than the whole budget is never copied and is read line by line instead.
struct FileCopies {
  size_t max_files = 64;
  size_t max_bytes = 64 * 1024 * 1024;
  // A file changed less than this before its read is not kept (longer than a clock tick).
  int64_t settle_ns = 10'000'000;

  struct Kept {
    std::string path;
    platform::FileInfo info;
    std::shared_ptr<const FileCopy> copy;
    size_t footprint = 0;
  };
  std::list<Kept> kept;  // most recently used first
  std::unordered_map<std::string, std::list<Kept>::iterator> by_path;
  size_t bytes = 0;
};

// The kept copy of the file at `path` while `info`, a look at the file just now, shows it in the
// state it was read in; nothing otherwise.
std::shared_ptr<const FileCopy> KeptCopy(Store& db, const std::string& path,
                                         const platform::FileInfo& info);

struct CopyRead {
  std::shared_ptr<const FileCopy> copy;  // empty for a file too big to copy
  int channel = 0;  // the channel the read took, or would have taken for a kept copy
};

// A copy of the existing file in the state `info`, which the caller looked at during its turn:
// the kept one, or read now and kept when it may be trusted later; the caller may use it either
// way. None for a file too big to copy: the caller reads that line by line.
CopyRead CopyOf(Store& db, const std::string& path, const platform::FileInfo& info);

// Passes every line of the existing file in the state `info` (looked at during the caller's
// turn) to `visit`, from its copy where it has one; gives the channel the read took, or would
// have taken.
int ForEachLine(Store& db, const std::string& path, const platform::FileInfo& info,
                const std::function<void(std::string_view)>& visit);

}  // namespace databank
