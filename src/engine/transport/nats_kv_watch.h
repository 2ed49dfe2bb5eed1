// The keys of a bucket followed as they change, through a watch on the servers, instead of asking
// for them again and again: which nodes joined, and when each heartbeat was last renewed. Each
// value is noted with the moment it was seen here, so a bucket whose values expire (the
// heartbeats) is read as "renewed within its time to live".
#pragma once

#include <nats/nats.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

class NatsKvWatch {
 public:
  struct Seen {
    std::string value;
    int64_t seen_ns;  // wall clock; for a value from before the watch, when it was written
  };

  // Watches every key of the bucket; nothing when the servers do not let this node watch (their
  // configuration is of an earlier version) or do not answer within the wait.
  static std::unique_ptr<NatsKvWatch> Start(kvStore* bucket, int64_t wait_ms);
  ~NatsKvWatch();
  NatsKvWatch(const NatsKvWatch&) = delete;
  NatsKvWatch& operator=(const NatsKvWatch&) = delete;

  // Takes in what changed since the last call. The first call waits, up to `wait_ms`, for the
  // bucket's whole state; false while that has not come.
  bool Update(int64_t wait_ms);
  const std::map<std::string, Seen>& keys() const { return keys_; }

 private:
  explicit NatsKvWatch(kvWatcher* watcher) : watcher_(watcher) {}

  kvWatcher* watcher_;
  bool whole_ = false;
  std::map<std::string, Seen> keys_;
};

}  // namespace engine
