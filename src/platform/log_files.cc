#include "platform/log_files.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// A link removed (the file deleted, or another renamed over it) shows as a change of attributes.
constexpr uint32_t kFateOfTheFile = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

}  // namespace

LogFiles::~LogFiles() {
  if (reports_ >= 0) ::close(reports_);
}

void LogFiles::Append(std::string_view path, std::string_view bytes) {
  TakeReports();
  auto it = open_.find(path);
  if (it != open_.end() && (it->second.watch < 0 || it->second.suspect)) {
    if (StillNamed(it->second)) {
      it->second.suspect = false;
    } else {
      Forget(it);
      it = open_.end();
    }
  }
  Open* log = it != open_.end() ? &it->second : &Reopened(path);
  // A record bigger than the cap still goes whole into a log of its own.
  if (log->size > 0 && log->size + static_cast<int64_t>(bytes.size()) > cap_) {
    log = &AfterTheCap(path, *log);
  }
  try {
    os_.Append(log->file, bytes);
  } catch (const FileError&) {
    // The next record starts again from the path, whatever went wrong with this file.
    Forget(open_.find(path));
    throw;
  }
  log->size += static_cast<int64_t>(bytes.size());
}

void LogFiles::Restart(std::string_view path, bool keep_previous) {
  Forget(open_.find(path));
  MoveFiles(path, keep_previous);
}

void LogFiles::MoveFiles(std::string_view path, bool keep_previous) {
  std::string log(path);
  std::string previous = log + ".x";
  if (keep_previous) {
    if (os_.IsFile(previous)) os_.Remove(previous);
    if (os_.IsFile(log)) os_.Rename(log, previous);
  } else if (os_.IsFile(log)) {
    os_.Remove(log);
  }
}

LogFiles::Open& LogFiles::AfterTheCap(std::string_view path, Open& full) {
  // Two writers of one log may find it full at once: the one that gets the file's lock moves it,
  // and the other finds it moved, or the lock taken while it is moved, and writes on.
  bool moved = false;
  try {
    if (!os_.TryLock(full.file, LockKind::kExclusive)) return full;
    if (StillNamed(full)) MoveFiles(path, true);
    moved = true;
  } catch (const FileError&) {
    // The records go on into the full log rather than nowhere.
  }
  Open& fresh = Reopened(path);  // which closes the full one, and its lock with it
  // A log that cannot be moved is tried again after another cap's worth, not at every record.
  if (!moved) fresh.size = 0;
  return fresh;
}

void LogFiles::TakeReports() {
  if (reports_ < 0 || open_.empty()) return;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = ::read(reports_, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      for (auto& [name, log] : open_) {
        // A lost report (the queue overflowed) could be about any of them.
        if (event->wd == log.watch || (event->mask & IN_Q_OVERFLOW)) log.suspect = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

bool LogFiles::StillNamed(const Open& log) const {
  struct stat named {};
  return ::stat(log.host.c_str(), &named) == 0 && named.st_ino == log.inode &&
         named.st_dev == log.device;
}

void LogFiles::Forget(OpenLogs::iterator it) {
  if (it == open_.end()) return;
  int watch = it->second.watch;
  open_.erase(it);
  if (watch < 0) return;
  // Two paths of one file share its watch.
  for (const auto& [name, log] : open_) {
    if (log.watch == watch) return;
  }
  ::inotify_rm_watch(reports_, watch);
}

LogFiles::Open& LogFiles::Reopened(std::string_view path) {
  Forget(open_.find(path));
  File file = os_.OpenLog(path);
  struct stat opened {};
  if (::fstat(file.descriptor(), &opened) != 0)
    throw FileError(errno, "open for appending", std::string(path), file.host_path());
  if (reports_ == -2) reports_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  std::string host = os_.HostPath(path);
  Open log{std::move(file), std::move(host), opened.st_dev, opened.st_ino, opened.st_size};
  if (reports_ >= 0) {
    log.watch = ::inotify_add_watch(reports_, log.host.c_str(), kFateOfTheFile);
    // Moved or replaced between the open and the watch: look at the path before the next record.
    log.suspect = log.watch >= 0 && !StillNamed(log);
  }
  return open_.emplace(std::string(path), std::move(log)).first->second;
}

}  // namespace platform
