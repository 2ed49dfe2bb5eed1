/*
 * Measures one-way latency and publishing throughput over JetStream with the NATS C client.
 * LoginOf turns init arguments into a login, RawNode opens one connection with it, and both
 * measurements publish to a subject that names the receiver and then the sender, which the
 * receiver's consumer filter matches. Consume has to succeed before Take, and Forget follows the
 * last Take. A failed step yields an empty optional instead of partial figures.
 */
#include "raw_jetstream.h"

#include <nats/nats.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/host_files.h"

namespace cluster_bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChunkBytes = 256 * 1024;
constexpr int64_t kWaitMs = 5000;

// A connection as one node, with the node's inbox prefix, which its permissions ask for.
class RawNode {
 public:
  // At most `in_flight` publishes wait for their acknowledgement at once.
  RawNode(const ServerLogin& login, const std::string& node, int in_flight = 1) {
    std::string password = testing_support::ReadHostFile(login.folder + "/" + node + ".password");
    while (!password.empty() && password.back() == '\n') password.pop_back();
    std::string inbox = "_INBOX_" + node;
    // The chain stops at the first failure and leaves the later handles null, which the
    // destructor's calls accept. Only the first server of the list is used: "a,b,c" gives "a", and
    // a list without a comma is taken whole.
    ok_ = natsOptions_Create(&options_) == NATS_OK &&
          natsOptions_SetURL(options_, login.urls.substr(0, login.urls.find(',')).c_str()) ==
              NATS_OK &&
          natsOptions_SetUserInfo(options_, node.c_str(), password.c_str()) == NATS_OK &&
          natsOptions_SetCustomInboxPrefix(options_, inbox.c_str()) == NATS_OK &&
          natsConnection_Connect(&connection_, options_) == NATS_OK;
    jsOptions js_options;
    jsOptions_Init(&js_options);
    js_options.Wait = kWaitMs;
    js_options.PublishAsync.MaxPending = in_flight;
    js_options.PublishAsync.StallWait = kWaitMs;
    ok_ = ok_ && natsConnection_JetStream(&js_, connection_, &js_options) == NATS_OK;
  }
  ~RawNode() {
    natsSubscription_Destroy(inbox_);
    jsCtx_Destroy(js_);
    natsConnection_Destroy(connection_);
    natsOptions_Destroy(options_);
  }
  RawNode(const RawNode&) = delete;
  RawNode& operator=(const RawNode&) = delete;

  // Makes the node's consumer, as its engine does.
  bool Consume(const ServerLogin& login, const std::string& node) {
    std::string stream = "ORV_" + login.cluster;
    std::string filter = "orv." + login.cluster + "." + node + ".*";
    // A consumer left under this name would bring its old delivery position along. The result is
    // ignored because there may be none to delete.
    js_DeleteConsumer(js_, stream.c_str(), node.c_str(), nullptr, nullptr);
    jsSubOptions options;
    jsSubOptions_Init(&options);
    options.Stream = stream.c_str();
    options.Config.Name = node.c_str();
    options.Config.AckPolicy = js_AckExplicit;
    ok_ = ok_ && js_PullSubscribe(&inbox_, js_, filter.c_str(), node.c_str(), nullptr, &options,
                                  nullptr) == NATS_OK;
    return ok_;
  }
  // Up to `batch` messages, acknowledged; as soon as one is there.
  int Take(int batch) {
    jsFetchRequest request;
    jsFetchRequest_Init(&request);
    request.Batch = batch;
    request.NoWait = true;
    // Expires is in nanoseconds: 5000 ms becomes 5,000,000,000, which needs the 64-bit type of
    // kWaitMs. A return of 0 therefore means a failed fetch or about five seconds without a
    // message.
    request.Expires = kWaitMs * 1000 * 1000;
    natsMsgList fetched{};
    if (natsSubscription_FetchRequest(&fetched, inbox_, &request) != NATS_OK) return 0;
    for (int i = 0; i < fetched.Count; ++i) natsMsg_Ack(fetched.Msgs[i], nullptr);
    int count = fetched.Count;
    natsMsgList_Destroy(&fetched);
    return count;
  }
  void Forget(const ServerLogin& login, const std::string& node) {
    // Acknowledgements are sent without waiting for a reply, so the flush gets them to the server
    // before their consumer is deleted.
    natsConnection_Flush(connection_);
    js_DeleteConsumer(js_, ("ORV_" + login.cluster).c_str(), node.c_str(), nullptr, nullptr);
  }

  bool ok() const { return ok_; }
  jsCtx* js() { return js_; }

 private:
  natsOptions* options_ = nullptr;
  natsConnection* connection_ = nullptr;
  jsCtx* js_ = nullptr;
  // Stays null in a node that only sends.
  natsSubscription* inbox_ = nullptr;
  bool ok_ = false;
};

bool Publish(jsCtx* js, const std::string& subject, const std::string& bytes, int n, bool async) {
  jsPubOptions options;
  jsPubOptions_Init(&options);
  // JetStream drops a message whose id it has seen recently, so the clock reading keeps a second
  // run from repeating the ids of the first, where n starts at 0 again.
  std::string id =
      "raw-" + std::to_string(Clock::now().time_since_epoch().count()) + "-" + std::to_string(n);
  options.MsgId = id.c_str();
  options.MaxWait = kWaitMs;
  int size = static_cast<int>(bytes.size());
  // Success here only means that the client accepted the message; the acknowledgement is awaited
  // later, by js_PublishAsyncComplete.
  if (async) return js_PublishAsync(js, subject.c_str(), bytes.data(), size, &options) == NATS_OK;
  return js_Publish(nullptr, js, subject.c_str(), bytes.data(), size, &options, nullptr) == NATS_OK;
}

}  // namespace

std::optional<ServerLogin> LoginOf(const std::vector<std::string>& init_arguments) {
  ServerLogin login;
  for (size_t i = 0; i + 1 < init_arguments.size(); ++i) {
    const std::string& value = init_arguments[i + 1];
    if (init_arguments[i] == "--nats") login.urls = value;
    if (init_arguments[i] == "--cluster-name") login.cluster = value;
    // "/tmp/c/PC1.password" gives "/tmp/c", from which RawNode builds the path of either node's
    // password.
    if (init_arguments[i] == "--password-file") login.folder = value.substr(0, value.rfind('/'));
  }
  if (login.urls.empty() || login.cluster.empty() || login.folder.empty()) return std::nullopt;
  return login;
}

std::optional<Latency> RawOneWay(const ServerLogin& login, const std::string& from,
                                 const std::string& to, int texts) {
  RawNode sender(login, from);
  RawNode receiver(login, to);
  if (!sender.ok() || !receiver.Consume(login, to)) return std::nullopt;
  std::string subject = "orv." + login.cluster + "." + to + "." + from;
  std::vector<double> times;
  for (int i = 0; i < texts; ++i) {
    std::atomic<bool> taken{false};
    // The fetch waits before the publish, as the engine's does.
    std::thread fetch([&] { taken = receiver.Take(1) == 1; });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Clock::time_point start = Clock::now();
    bool sent = Publish(sender.js(), subject, "ORV-SPOOL 1\nKind: text\n\nping", i, false);
    // Joined before any return, since destroying a joinable thread ends the program. The join also
    // makes the result in taken final, and the time covers both the publish's acknowledgement and
    // the fetch.
    fetch.join();
    if (!sent || !taken) return std::nullopt;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  receiver.Forget(login, to);
  std::sort(times.begin(), times.end());
  // With 200 sorted times these are indexes 100 and 198.
  return Latency{times[times.size() / 2], times[times.size() * 99 / 100]};
}

std::optional<double> RawPublishMiBs(const ServerLogin& login, const std::string& from,
                                     const std::string& to, int count, int in_flight) {
  RawNode sender(login, from, in_flight);
  if (!sender.ok()) return std::nullopt;
  std::string subject = "orv." + login.cluster + "." + to + "." + from;
  std::string chunk(kChunkBytes, 'c');
  Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (!Publish(sender.js(), subject, chunk, i, in_flight > 1)) return std::nullopt;
  }
  jsPubOptions options;
  jsPubOptions_Init(&options);
  options.MaxWait = kWaitMs;
  // Without this wait the clock would stop while up to in_flight messages were still
  // unacknowledged, and the rate would come out too high.
  if (in_flight > 1 && js_PublishAsyncComplete(sender.js(), &options) != NATS_OK) {
    return std::nullopt;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Off the stream again, so that the engines' own run finds it as it was.
  RawNode receiver(login, to);
  // Made after the publishing, the consumer still gets these messages, because the default
  // delivery policy starts at the beginning of the stream.
  if (!receiver.Consume(login, to)) return std::nullopt;
  for (int taken = 0; taken < count;) {
    // A fetch may bring fewer than it asks for, so the loop counts what arrived: 100 messages may
    // come as 64 and 36.
    int got = receiver.Take(64);
    if (got == 0) return std::nullopt;
    taken += got;
  }
  receiver.Forget(login, to);
  // 64 chunks of 256 KiB are 16 MiB; published in 0.5 s, they give 32 MiB/s.
  return static_cast<double>(count) * kChunkBytes / (1024.0 * 1024.0) / seconds;
}

}  // namespace cluster_bench
