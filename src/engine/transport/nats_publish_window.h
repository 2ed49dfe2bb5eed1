// Publishes to the cluster's stream without waiting for each acknowledgement: a window of
// publishes is on its way at once, which is what lets a file's chunks go at the speed of the
// servers rather than one round trip each. Every publish keeps its message id, so one that is
// done again after a failure, and had reached the stream after all, is dropped as a repeat.
//
// Publishes of the window can land out of order when one fails and is done again after those
// behind it; that is why only chunks, whose receiver keeps the one at its offset and asks again
// for the rest, go through the window, and why every other message waits until the window is
// settled before it goes.
#pragma once

#include <nats/nats.h>

#include <mutex>
#include <string>
#include <vector>

namespace engine {

class NatsPublishWindow {
 public:
  NatsPublishWindow() = default;
  ~NatsPublishWindow();
  NatsPublishWindow(const NatsPublishWindow&) = delete;
  NatsPublishWindow& operator=(const NatsPublishWindow&) = delete;

  // How many publishes may wait for their acknowledgement at once.
  static constexpr int kInFlight = 64;

  // Fits options for the JetStream context that this window publishes through: their window, and
  // the failures reported here.
  void Configure(jsOptions& options);
  // The context made with those options; before any publish.
  void Use(jsCtx* js) { js_ = js; }

  // Hands the message on; NATS_OK once it is on its way. Waits while the window is full.
  natsStatus Publish(const std::string& subject, const std::string& id, const std::string& bytes,
                     int64_t wait_ms);
  // Waits until every publish so far was acknowledged, doing again those that failed, in the
  // order they were reported; NATS_OK when each was stored or refused for a full quota (whose
  // chunk the receiver asks for again), else the status of the first that still failed, whose
  // message and those after it are given up: their receivers ask again.
  natsStatus Settle(int64_t wait_ms);
  // Publishes one message and waits for its acknowledgement, trying again while the servers fail
  // over; `refused` tells a stream that refused to store it.
  natsStatus PublishAndWait(const std::string& subject, const std::string& id,
                            const std::string& bytes, int64_t wait_ms, jsErrCode& refused);

 private:
  static void Failed(jsCtx*, jsPubAckErr* failure, void* window);
  natsStatus PublishWithTries(natsMsg* message, jsPubOptions& options, jsErrCode& refused);
  std::vector<natsMsg*> TakeFailed();

  jsCtx* js_ = nullptr;
  std::mutex mutex_;
  std::vector<natsMsg*> failed_;  // reported by the client library's thread
};

}  // namespace engine
