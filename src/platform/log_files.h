// The logs of a process stay open between records: opening and closing a log for every line cost
// more than the line itself. Each Append is one write of whole lines, complete on disk when it
// returns. Another program may remove, rename or rotate a log at any time, so before a record the
// path is checked to still name the open file, and the log is opened afresh when it does not. The
// kernel reports what happens to an open log (a link removed, a move), so the path is looked at
// only after such a report, not before every record.
//
// An open log holds no channel number: the databank log reports the channels of the files that
// operations open, and those must not depend on which logs happen to be open.
//
// No log grows without bound: a record that would take a log past its cap first moves the log to
// its ".x" name, as a restart that keeps the previous run does, and a new log begins. The writer
// counts what went into the log since it opened it, so the cap costs no look at the file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

inline constexpr int64_t kLogCapBytes = 10 * 1024 * 1024;

class LogFiles {
 public:
  explicit LogFiles(Os& os) : os_(os) {}
  ~LogFiles();
  LogFiles(const LogFiles&) = delete;
  LogFiles& operator=(const LogFiles&) = delete;

  // Appends the bytes to the log at the virtual path, creating it when it is missing; throws
  // FileError when the log cannot be opened or written.
  void Append(std::string_view path, std::string_view bytes);
  // The restart every log shares: with keep_previous the log becomes "<log>.x" (an older ".x" is
  // deleted first), else the log is deleted. Throws FileError when a file cannot be moved or
  // deleted.
  void Restart(std::string_view path, bool keep_previous);
  // For a test that fills a log past its cap without writing megabytes.
  void SetCap(int64_t bytes) { cap_ = bytes; }

 private:
  struct Open {
    File file;
    std::string host;
    dev_t device;
    ino_t inode;
    int64_t size = 0;      // at the open, and what this writer appended since
    int watch = -1;        // -1: not watched, its path is looked at before every record
    bool suspect = false;  // something happened to the file since its path was last looked at
  };
  using OpenLogs = std::map<std::string, Open, std::less<>>;
  Open& Reopened(std::string_view path);
  // The log to write to once `full` has reached the cap: a new one when the full one could be
  // moved aside.
  Open& AfterTheCap(std::string_view path, Open& full);
  void MoveFiles(std::string_view path, bool keep_previous);
  // Marks the logs that the kernel reported something about since the last look.
  void TakeReports();
  bool StillNamed(const Open& log) const;
  void Forget(OpenLogs::iterator it);

  Os& os_;
  OpenLogs open_;
  int reports_ = -2;  // the inotify descriptor; -2 before the first log, -1 when unavailable
  int64_t cap_ = kLogCapBytes;
};

}  // namespace platform
