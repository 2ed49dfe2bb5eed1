#include "engine/transport/nats_kv_watch.h"

#include <algorithm>

#include "platform/process_info.h"

namespace engine {

std::unique_ptr<NatsKvWatch> NatsKvWatch::Start(kvStore* bucket, int64_t wait_ms) {
  kvWatchOptions options;
  kvWatchOptions_Init(&options);
  options.Timeout = wait_ms;
  kvWatcher* watcher = nullptr;
  if (kvStore_WatchAll(&watcher, bucket, &options) != NATS_OK) return nullptr;
  return std::unique_ptr<NatsKvWatch>(new NatsKvWatch(watcher));
}

NatsKvWatch::~NatsKvWatch() { kvWatcher_Destroy(watcher_); }

bool NatsKvWatch::Update(int64_t wait_ms) {
  int64_t deadline = nats_Now() + wait_ms;
  for (;;) {
    // Once the whole state is here, only what is already waiting is taken.
    int64_t wait = whole_ ? 1 : std::max<int64_t>(1, deadline - nats_Now());
    kvEntry* entry = nullptr;
    if (kvWatcher_Next(&entry, watcher_, wait) != NATS_OK) return whole_;
    if (entry == nullptr) {
      // The marker after the values that stood when the watch began.
      whole_ = true;
      continue;
    }
    std::string key = kvEntry_Key(entry);
    if (kvEntry_Operation(entry) == kvOp_Put) {
      int64_t now = platform::WallClockNanoseconds();
      // A value from before the watch was written when the servers say, never later than now.
      int64_t seen = whole_ ? now : std::min(now, kvEntry_Created(entry));
      keys_[key] = {std::string(static_cast<const char*>(kvEntry_Value(entry)),
                                static_cast<size_t>(kvEntry_ValueLen(entry))),
                    seen};
    } else {
      keys_.erase(key);
    }
    kvEntry_Destroy(entry);
  }
}

}  // namespace engine
