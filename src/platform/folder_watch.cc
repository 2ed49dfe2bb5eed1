#include "platform/folder_watch.h"

#include <poll.h>
#include <strings.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stop_signals.h"

namespace platform {
namespace {

// What brings work: a file that appears, is written or is moved in. Removals bring none.
constexpr uint32_t kChanges = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;

bool Counts(const std::vector<WatchedFolder>& folders, const struct inotify_event& event) {
  for (const WatchedFolder& folder : folders) {
    if (folder.only_name.empty()) return true;
    if (event.len > 0 && ::strcasecmp(event.name, folder.only_name.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

FolderWatch::FolderWatch() : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
  if (inotify_ >= 0) ::close(inotify_);
}

void FolderWatch::WaitOn(const std::vector<WatchedFolder>& folders) {
  // A folder that went away since the last rest must be watched again now, where it stands.
  TakeEvents();
  if (inotify_ < 0 || (all_watched_ && folders == wanted_)) return;
  wanted_ = folders;
  all_watched_ = true;
  // Watching a folder that is watched already keeps its watch, so no change slips through
  // between the old set and the new.
  std::map<int, std::vector<WatchedFolder>> watches;
  for (const WatchedFolder& folder : folders) {
    int watch = ::inotify_add_watch(inotify_, folder.host.c_str(), kChanges);
    if (watch < 0) {
      all_watched_ = false;
      continue;
    }
    watches[watch].push_back(folder);
  }
  for (const auto& [watch, unused] : watches_) {
    if (!watches.contains(watch)) ::inotify_rm_watch(inotify_, watch);
  }
  watches_ = std::move(watches);
}

bool FolderWatch::Rest(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    TakeEvents();
    if (changed_) {
      changed_ = false;
      return true;
    }
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A negative descriptor is passed over by poll.
    struct pollfd sources[3] = {
        {inotify_, POLLIN, 0}, {StopSignalDescriptor(), POLLIN, 0}, {descriptor_, POLLIN, 0}};
    int ready = ::poll(sources, 3, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    if ((sources[1].revents | sources[2].revents) & POLLIN) return true;
  }
}

void FolderWatch::TakeEvents() {
  if (inotify_ < 0) return;
  alignas(struct inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto& event = *reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        changed_ = true;
      } else if (event.mask & IN_IGNORED) {
        // The folder went away: the next WaitOn watches whatever now stands at its path.
        watches_.erase(event.wd);
        all_watched_ = false;
      } else if (auto it = watches_.find(event.wd); it != watches_.end()) {
        changed_ |= Counts(it->second, event);
      }
    }
  }
}

}  // namespace platform
