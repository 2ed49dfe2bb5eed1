/*
 * Publishes JetStream messages asynchronously and keeps those that failed until they are sent
 * again one at a time. The library's callback moves a failed message into failed_ under mutex_;
 * Settle waits for the window, adds what is still pending after a timeout, and publishes them all
 * again synchronously. Configure must come before the context is made and Use before the first
 * publish. The callback holds a plain pointer to this object, which must therefore outlive the
 * context.
 */
#include "engine/transport/nats_publish_window.h"

#include <utility>

#include "engine/transport/nats_status.h"

namespace engine {
namespace {

constexpr int kPublishTries = 5;
// A pause before publishing again when no server could answer: the cluster is choosing a leader.
constexpr int64_t kNoResponderPauseMs = 200;

}  // namespace

NatsPublishWindow::~NatsPublishWindow() {
  for (natsMsg* message : failed_) natsMsg_Destroy(message);
}

void NatsPublishWindow::Configure(jsOptions& options) {
  options.PublishAsync.MaxPending = kInFlight;
  options.PublishAsync.ErrHandler = &NatsPublishWindow::Failed;
  options.PublishAsync.ErrHandlerClosure = this;
}

void NatsPublishWindow::Failed(jsCtx*, jsPubAckErr* failure, void* window) {
  auto& self = *static_cast<NatsPublishWindow*>(window);
  std::lock_guard lock(self.mutex_);
  // Taken from the library, which would destroy it, to be published again.
  self.failed_.push_back(std::exchange(failure->Msg, nullptr));
}

// Swaps the list out under the lock, so that the slow publishing again runs without it and the
// callback is never held up. The caller then owns the messages.
std::vector<natsMsg*> NatsPublishWindow::TakeFailed() {
  std::lock_guard lock(mutex_);
  return std::exchange(failed_, {});
}

namespace {

// The message with its id, which the stream's duplicate window tells repeats by; null on failure.
natsStatus MakeMessage(natsMsg** message, const std::string& subject, const std::string& id,
                       const std::string& bytes) {
  natsStatus status = natsMsg_Create(message, subject.c_str(), nullptr, bytes.data(),
                                     static_cast<int>(bytes.size()));
  if (status == NATS_OK) status = natsMsgHeader_Set(*message, "Nats-Msg-Id", id.c_str());
  return status;
}

}  // namespace

natsStatus NatsPublishWindow::Publish(const std::string& subject, const std::string& id,
                                      const std::string& bytes, int64_t wait_ms) {
  natsMsg* message = nullptr;
  natsStatus status = MakeMessage(&message, subject, id, bytes);
  jsPubOptions options;
  jsPubOptions_Init(&options);
  options.MaxWait = wait_ms;
  // On success the library owns the message and sets the pointer to null.
  if (status == NATS_OK) status = js_PublishMsgAsync(js_, &message, &options);
  // Frees the message only when it was not handed over; after a success the pointer is null.
  natsMsg_Destroy(message);
  return status;
}

natsStatus NatsPublishWindow::Settle(int64_t wait_ms) {
  jsPubOptions options;
  jsPubOptions_Init(&options);
  options.MaxWait = wait_ms;
  natsStatus status = js_PublishAsyncComplete(js_, &options);
  if (status == NATS_TIMEOUT) {
    // Those not acknowledged in time are failures like the reported ones.
    natsMsgList pending{};
    if (js_PublishAsyncGetPendingList(&pending, js_) == NATS_OK) {
      std::lock_guard lock(mutex_);
      // Each entry is nulled as it is taken, or destroying the list would free a message that
      // failed_ now holds.
      for (int i = 0; i < pending.Count; ++i) failed_.push_back(std::exchange(pending.Msgs[i], {}));
      natsMsgList_Destroy(&pending);
    }
  } else if (status != NATS_OK) {
    return status;
  }
  std::vector<natsMsg*> failed = TakeFailed();
  natsStatus outcome = NATS_OK;
  // After the first lasting failure the loop only frees. With A refused for a full quota, B timing
  // out on every try and C behind them, A is passed over, B's timeout becomes the outcome and C is
  // destroyed untried.
  for (natsMsg* message : failed) {
    if (outcome == NATS_OK) {
      // Starts at zero for each message, so one message's refusal cannot excuse the next one's
      // failure.
      jsErrCode refused = static_cast<jsErrCode>(0);
      status = PublishWithTries(message, options, refused);
      if (status != NATS_OK && refused != JSStreamStoreFailedErr) outcome = status;
    }
    natsMsg_Destroy(message);
  }
  return outcome;
}

natsStatus NatsPublishWindow::PublishAndWait(const std::string& subject, const std::string& id,
                                             const std::string& bytes, int64_t wait_ms,
                                             jsErrCode& refused) {
  natsMsg* message = nullptr;
  natsStatus status = MakeMessage(&message, subject, id, bytes);
  jsPubOptions options;
  jsPubOptions_Init(&options);
  options.MaxWait = wait_ms;
  if (status == NATS_OK) status = PublishWithTries(message, options, refused);
  natsMsg_Destroy(message);
  return status;
}

// Sends the same message, with the same id, up to five times, and stops at the first success or
// lasting failure. The pause follows only a NATS_NO_RESPONDERS, so it adds at most 4 x 200 = 800
// ms to the waits of the tries themselves.
natsStatus NatsPublishWindow::PublishWithTries(natsMsg* message, jsPubOptions& options,
                                               jsErrCode& refused) {
  natsStatus status = NATS_OK;
  for (int attempt = 0; attempt < kPublishTries; ++attempt) {
    if (status == NATS_NO_RESPONDERS) nats_Sleep(kNoResponderPauseMs);
    jsPubAck* ack = nullptr;
    status = js_PublishMsg(&ack, js_, message, &options, &refused);
    // The acknowledgement is not read: one that reports a repeat counts as stored.
    jsPubAck_Destroy(ack);
    if (status == NATS_OK || !PassingStatus(status)) break;
  }
  return status;
}

}  // namespace engine
