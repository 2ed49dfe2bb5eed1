#include "engine/transport/nats_arrivals.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/transport/nats_status.h"

namespace engine {
namespace {

// How long one fetch waits for a message. A fetch whose server failed is lost with it, and the
// next one, through the server the connection found instead, starts after this at the latest.
constexpr int64_t kFetchWaitMs = 1000;
// A pause after a failed fetch, so that an outage is not asked about in a tight loop.
constexpr int64_t kPauseAfterFailureMs = 100;
// When nothing may be fetched, the thread looks again this often: a stop ends the wait at once.
constexpr auto kFullWait = std::chrono::seconds(1);

}  // namespace

NatsArrivals::NatsArrivals(natsSubscription* inbox, platform::WakeSignal& wake,
                           ArrivalLimits limits)
    : inbox_(inbox), wake_(wake), limits_(limits), thread_([this] { Run(); }) {}

NatsArrivals::~NatsArrivals() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  thread_.join();
  for (natsMsg* message : fetched_) natsMsg_Destroy(message);
}

std::vector<natsMsg*> NatsArrivals::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(fetched_, {});
}

void NatsArrivals::Released(int64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    --held_;
    held_bytes_ -= bytes;
  }
  released_.notify_all();
}

natsStatus NatsArrivals::TakeFailure() {
  std::lock_guard lock(mutex_);
  return std::exchange(failure_, NATS_OK);
}

int NatsArrivals::Room() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return 0;
    if (held_ < limits_.messages && held_bytes_ < limits_.bytes) {
      return static_cast<int>(std::min<size_t>(kFetchBatch, limits_.messages - held_));
    }
    released_.wait_for(lock, kFullWait);
  }
}

void NatsArrivals::Deliver(natsMsgList& fetched) {
  if (fetched.Count == 0) return;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < fetched.Count; ++i) {
      held_bytes_ += natsMsg_GetDataLength(fetched.Msgs[i]);
      ++held_;
      fetched_.push_back(fetched.Msgs[i]);
      fetched.Msgs[i] = nullptr;
    }
  }
  wake_.Notify();
}

void NatsArrivals::Run() {
  // Without waiting for a whole batch: the servers answer as soon as one message is there, with
  // every one waiting then, or once the wait is over with none.
  jsFetchRequest request;
  jsFetchRequest_Init(&request);
  request.NoWait = true;
  request.Expires = kFetchWaitMs * 1000 * 1000;
  for (int room; (room = Room()) > 0;) {
    request.Batch = room;
    natsMsgList fetched{};
    natsStatus status = natsSubscription_FetchRequest(&fetched, inbox_, &request);
    Deliver(fetched);
    natsMsgList_Destroy(&fetched);
    if (status == NATS_OK || status == NATS_TIMEOUT) continue;
    // Closed, the connection is going with this object.
    if (status == NATS_CONNECTION_CLOSED) return;
    if (!PassingStatus(status) && status != NATS_NOT_FOUND) {
      {
        std::lock_guard lock(mutex_);
        failure_ = status;
      }
      wake_.Notify();
    }
    nats_Sleep(kPauseAfterFailureMs);
  }
}

}  // namespace engine
