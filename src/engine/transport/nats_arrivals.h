// The messages of a node's consumer, fetched on a thread of their own, so that an idle engine rests
// until one comes (the wake signal tells it) instead of asking the servers over and over. The
// thread fetches while the messages taken and not yet released stay within a count and a size,
// so that messages the engine leaves waiting do not pile up without bound.
#pragma once

#include <nats/nats.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/transport/nats_cluster_shape.h"
#include "platform/wake_signal.h"

namespace engine {

struct ArrivalLimits {
  size_t messages;
  int64_t bytes;
};

class NatsArrivals {
 public:
  // Starts fetching. The subscription and the wake signal outlive this object; the subscription's
  // connection is closed before this object goes, which ends a fetch under way.
  NatsArrivals(natsSubscription* inbox, platform::WakeSignal& wake, ArrivalLimits limits);
  ~NatsArrivals();
  NatsArrivals(const NatsArrivals&) = delete;
  NatsArrivals& operator=(const NatsArrivals&) = delete;

  // The messages fetched since the last call, in the order they came; the caller owns them.
  std::vector<natsMsg*> Take();
  // A message taken is gone (settled, or replaced by a copy handed out again).
  void Released(int64_t bytes);
  // The failure that stopped the last fetch, when it was not one of a passing outage; NATS_OK
  // when there is none. Told once.
  natsStatus TakeFailure();

 private:
  void Run();
  // Blocks while the messages held fill their limits; gives how many may come, 0 when stopping.
  int Room();
  void Deliver(natsMsgList& fetched);

  natsSubscription* inbox_;
  platform::WakeSignal& wake_;
  ArrivalLimits limits_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<natsMsg*> fetched_;
  size_t held_ = 0;  // fetched and not yet released
  int64_t held_bytes_ = 0;
  bool stopping_ = false;
  natsStatus failure_ = NATS_OK;
  std::thread thread_;
};

}  // namespace engine
