// The logs of a process stay open between records: opening and closing a log for every line cost
// more than the line itself. Each Append is one write of whole lines, complete on disk when it
// returns. Another program may remove, rename or rotate a log at any time, so before a record the
// path is checked to still name the open file, and the log is opened afresh when it does not. The
// kernel reports what happens to an open log (a link removed, a move), so the path is looked at
// only after such a report, not before every record.
//
// An open log holds no channel number: the databank log reports the channels of the files that
// operations open, and those must not depend on which logs happen to be open.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

class LogFiles {
 public:
  explicit LogFiles(Os& os) : os_(os) {}
  ~LogFiles();
  LogFiles(const LogFiles&) = delete;
  LogFiles& operator=(const LogFiles&) = delete;

  // Appends the bytes to the log at the virtual path, creating it when it is missing; throws
  // FileError when the log cannot be opened or written.
  void Append(std::string_view path, std::string_view bytes);

 private:
  struct Open {
    File file;
    std::string host;
    dev_t device;
    ino_t inode;
    int watch = -1;        // -1: not watched, its path is looked at before every record
    bool suspect = false;  // something happened to the file since its path was last looked at
  };
  Open& Reopened(std::string_view path);
  // Marks the logs that the kernel reported something about since the last look.
  void TakeReports();
  bool StillNamed(const Open& log) const;
  void Forget(std::map<std::string, Open, std::less<>>::iterator it);

  Os& os_;
  std::map<std::string, Open, std::less<>> open_;
  int reports_ = -2;  // the inotify descriptor; -2 before the first log, -1 when unavailable
};

}  // namespace platform
