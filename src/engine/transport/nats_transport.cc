#include "engine/transport/nats_transport.h"

#include <nats/nats.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>

#include "base/text.h"
#include "engine/transport/message_format.h"
#include "engine/transport/nats_arrivals.h"
#include "engine/transport/nats_bucket_keys.h"
#include "engine/transport/nats_cluster_setup.h"
#include "engine/transport/nats_names.h"
#include "engine/transport/nats_publish_window.h"
#include "engine/transport/nats_status.h"
#include "platform/random_id.h"

namespace engine {
namespace {

// Making the stream, the buckets and the consumer may wait for a cluster that is still forming.
// Once running, a request that finds no answer soon was most likely lost with a server that
// failed; it is asked again (under the same message id) rather than waited for.
constexpr int64_t kSetUpWaitMs = 5000;
constexpr int64_t kRequestWaitMs = 1000;
// A server checks a connecting node's password hash on the thread that reads the connection, so
// many engines that start at once wait their turn: one that gave up after the client's default
// two seconds would come again and cost the server the same check once more.
constexpr int64_t kConnectWaitMs = 10000;
// The client library's last word on a connection that is closed comes soon after on its own
// thread; a library that never says it is not waited for longer.
constexpr int64_t kCloseWaitMs = 5000;
// A message held this long is said to be in progress, which restarts its wait.
constexpr int64_t kStillWorkingNs = 2LL * 1000 * 1000 * 1000;
// While messages an engine before this one did not settle may still be out, the consumer is asked
// this often whether they are; they are waited for no longer than a few of their waits.
constexpr int64_t kAskEarlierEveryNs = 200LL * 1000 * 1000;
constexpr int64_t kEarlierAtMostWaits = 6;
// The buckets are listed this often: a node that joined is known, and one whose heartbeat stopped
// is missed, within a second or so.
constexpr int64_t kListKeysEveryNs = 1000LL * 1000 * 1000;
// Room in a message for its headers (its id), which the servers' largest message counts too.
constexpr size_t kHeaderRoom = 256;
// A sender keeps this many places of its quota in a node's stream free. The servers this project
// runs on (before 2.10) refuse a message beyond a quota only once they store it, on each copy of
// the stream by itself, and copies that judge a message differently (one has removed what its
// consumer settled, another not yet) lose their agreement on the stream's sequence, which can
// cost messages that were stored. So a sender does not run into its quota: when it may have come
// near, it asks how many of its messages wait, and holds its texts while too many do.
constexpr int64_t kQuotaKeptFree = 16;

void Check(natsStatus status, const std::string& what) {
  if (status == NATS_OK) return;
  std::string message = "message server: " + what + ": " + StatusText(status);
  if (PassingStatus(status)) throw TransportUnavailable(EAGAIN, std::generic_category(), message);
  throw std::system_error(EIO, std::generic_category(), message);
}

std::string Password(const std::string& file) {
  std::string password = ReadSettingsFile(file, "password file", "--password-file");
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) {
    password.pop_back();
  }
  return password;
}

// The servers' refusal of a connection, in words that say what to set right; empty for a status
// that does not tell of a mistake in the settings.
std::string Refusal(natsStatus status, const NatsSettings& settings) {
  std::string credentials = settings.creds_file.empty()
                                ? "the user " + settings.user + " (--user) and its password file " +
                                      settings.password_file + " (--password-file)"
                                : "the credentials file " + settings.creds_file + " (--creds)";
  switch (status) {
    case NATS_CONNECTION_AUTH_FAILED:
      return "the message servers refused " + credentials + ": authentication violation";
    case NATS_NOT_PERMITTED:
      return "the message servers refused " + credentials + ": authorization violation";
    case NATS_SECURE_CONNECTION_REQUIRED:
      return "the message servers take only TLS connections: make the node again with orv init "
             "... --tls-ca FILE, the authority of the servers' certificates";
    case NATS_SECURE_CONNECTION_WANTED:
      return "the message servers do not offer TLS: make the node again with orv init without "
             "--tls-ca";
    case NATS_SSL_ERROR:
      return "TLS with the message servers failed (" + StatusText(status) + "): " +
             (settings.tls_ca.empty()
                  ? std::string("give the node the authority of the servers' certificates with "
                                "orv init ... --tls-ca FILE")
                  : "is their certificate signed by the authority " + settings.tls_ca +
                        " (--tls-ca), and made for the address in --nats?");
    default:
      return {};
  }
}

// The servers refuse a subject that a user may not use by saying so on the side, while the
// request waits for an answer that never comes. Asking where the node will ask, then waiting for
// the server to have read it, tells a node's user that is not the node or a cluster's name that is
// not the servers' (its consumer is refused) at once.
void CheckPermitted(natsConnection* connection, const NatsSettings& settings,
                    const std::string& node, const std::string& reply_prefix,
                    const std::string& stream) {
  natsSubscription* replies = nullptr;
  std::string reply = reply_prefix + ".permitted";
  natsStatus status = natsConnection_SubscribeSync(&replies, connection, reply.c_str());
  if (status == NATS_OK) {
    status = natsConnection_PublishRequestString(
        connection, ("$JS.API.CONSUMER.INFO." + stream + "." + nats_names::Consumer(node)).c_str(),
        reply.c_str(), "");
  }
  if (status == NATS_OK) status = natsConnection_FlushTimeout(connection, kRequestWaitMs);
  const char* refused = nullptr;
  bool permitted = natsConnection_GetLastError(connection, &refused) != NATS_NOT_PERMITTED;
  if (permitted && status == NATS_OK) {
    // The answer is taken before the subscription goes: the client library does not bear one
    // that arrives for a subscription as it is destroyed.
    natsMsg* answer = nullptr;
    natsSubscription_NextMsg(&answer, replies, kRequestWaitMs);
    natsMsg_Destroy(answer);
  }
  if (replies != nullptr) natsSubscription_Unsubscribe(replies);
  natsSubscription_Destroy(replies);
  if (!permitted) {
    throw WrongSettings("the message servers do not let " + settings.user + " act as the node " +
                        node + " of the cluster " + settings.cluster + " (" +
                        (refused ? refused : "permissions violation") +
                        "): check the node's user (--user " + settings.user +
                        ") and the cluster's name (--cluster-name " + settings.cluster + ")");
  }
  if (status != NATS_OK && status != NATS_NOT_PERMITTED) Check(status, "reach the servers");
}

// The user's credentials: a credentials file, or a user and the password in its file.
void SetCredentials(natsOptions* options, const NatsSettings& settings) {
  if (!settings.creds_file.empty()) {
    Check(natsOptions_SetUserCredentialsFromFiles(options, settings.creds_file.c_str(), nullptr),
          "take the credentials file");
  } else if (!settings.password_file.empty()) {
    std::string password = Password(settings.password_file);
    Check(natsOptions_SetUserInfo(options, settings.user.c_str(), password.c_str()),
          "take the user");
  }
}

void SetTls(natsOptions* options, const NatsSettings& settings) {
  if (settings.tls_ca.empty() && settings.tls_cert.empty()) return;
  Check(natsOptions_SetSecure(options, true), "turn on TLS");
  if (!settings.tls_ca.empty()) {
    if (natsOptions_LoadCATrustedCertificates(options, settings.tls_ca.c_str()) != NATS_OK) {
      throw WrongSettings("the TLS authority " + settings.tls_ca +
                          " (--tls-ca) holds no certificate: " + StatusText(NATS_SSL_ERROR));
    }
  }
  if (!settings.tls_cert.empty()) {
    if (natsOptions_LoadCertificatesChain(options, settings.tls_cert.c_str(),
                                          settings.tls_key.c_str()) != NATS_OK) {
      throw WrongSettings("the TLS certificate " + settings.tls_cert + " (--tls-cert) and key " +
                          settings.tls_key +
                          " (--tls-key) cannot be used: " + StatusText(NATS_SSL_ERROR));
    }
  }
}

int64_t WallSeconds(platform::Clock& clock) { return clock.WallNanoseconds() / 1000000000; }

// The id its sender gave the message; empty when it has none fit to be recorded.
std::string MessageId(natsMsg* message) {
  const char* id = nullptr;
  if (natsMsgHeader_Get(message, "Nats-Msg-Id", &id) != NATS_OK || id == nullptr) return {};
  std::string text = id;
  if (text.empty() || text.size() > 200) return {};
  for (char c : text) {
    if (c <= ' ' || c > '~') return {};
  }
  return text;
}

// The sender token of a subject orv.<cluster>.<receiver>.<sender>.
std::string SenderToken(const char* subject) {
  std::vector<std::string> tokens = text::Split(subject, '.');
  return tokens.size() == 4 ? tokens[3] : std::string{};
}

uint64_t StreamSequence(natsMsg* message) {
  jsMsgMetaData* meta = nullptr;
  if (natsMsg_GetMetaData(&meta, message) != NATS_OK) return 0;
  uint64_t sequence = meta->Sequence.Stream;
  jsMsgMetaData_Destroy(meta);
  return sequence;
}

}  // namespace

struct NatsTransport::Connection {
  natsOptions* options = nullptr;
  natsConnection* connection = nullptr;
  jsCtx* set_up_js = nullptr;
  // Declared before the context that reports its failures to it, so it goes after it.
  NatsPublishWindow window;
  jsCtx* js = nullptr;
  kvStore* joined = nullptr;
  kvStore* alive = nullptr;
  natsSubscription* inbox = nullptr;
  std::unique_ptr<NatsArrivals> arrivals;
  std::string stream;  // the node's own, of the messages waiting for it
  NatsLimits limits;   // of that stream, as the administrator chose them
  struct Held {
    natsMsg* message;
    int64_t since_ns;  // when it was handed out, or last said to be in progress
  };
  std::map<std::string, Held> held;  // handed out, not yet settled, by name
  // The messages that an engine before this one was handed and did not settle come again once
  // their wait is over, in the order their waits end, and after newer ones may have come: none is
  // handled until no message is handed out and unsettled but those held here, and then in the
  // stream's order, so that each sender's messages keep their order.
  struct Earlier {
    bool out = false;  // some may still be out
    int64_t asked_ns = 0;
    int64_t until_ns = 0;  // held back no longer than this, whatever the servers say
  } earlier;
  std::string consumer;
  std::set<std::string> known;
  // How many messages of this node wait in each other node's stream, as last asked and counted
  // on since.
  std::map<std::string, int64_t> sent_waiting;
  NatsBucketKeys joined_keys;
  NatsBucketKeys alive_keys;
  bool list_afresh = false;

  explicit Connection(const std::string& cluster)
      : joined_keys(nats_names::JoinedBucket(cluster), kListKeysEveryNs),
        alive_keys(nats_names::AliveBucket(cluster), kListKeysEveryNs) {}
  // Set by the client library's thread once it has found its way back to a server, which may
  // be one that holds the stores in another shape.
  std::atomic<bool> reconnected{false};
  // When the connection was last made or made again, in seconds of the wall clock; 0 while it is
  // lost. The engine is woken at each change, to tell of it.
  std::atomic<int64_t> connected_since_s{0};
  platform::WakeSignal* changed = nullptr;
  platform::Clock* clock = nullptr;  // read on the client library's thread too
  // The client library tells of a closed connection on a thread of its own, after it was asked
  // to close it: this object, which the tellings write to, stays until the last of them.
  std::mutex closing;
  std::condition_variable closed_told;
  bool closed = false;

  ~Connection() {
    // The acknowledgements and publishes still in the connection's buffer go out first; closing
    // ends the fetch under way, so the fetching thread ends too.
    if (connection != nullptr) {
      natsConnection_FlushTimeout(connection, kRequestWaitMs);
      natsConnection_Close(connection);
      std::unique_lock lock(closing);
      closed_told.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs), [&] { return closed; });
    }
    arrivals.reset();
    for (auto& [name, entry] : held) natsMsg_Destroy(entry.message);
    natsSubscription_Destroy(inbox);
    kvStore_Destroy(alive);
    kvStore_Destroy(joined);
    jsCtx_Destroy(js);
    jsCtx_Destroy(set_up_js);
    natsConnection_Destroy(connection);
    natsOptions_Destroy(options);
  }

  // The steps of connecting, in their order: the options the client library connects with,
  // the connection, the JetStream contexts and the stores, and the node's consumer.
  void SetOptions(const NatsSettings& settings, const std::string& reply_prefix,
                  platform::WakeSignal& arrived);
  // The client library's thread tells this object when the connection is lost, found again or
  // closed.
  void FollowConnection();
  // Connects, and makes sure the servers let this node's user act as the node.
  void Open(const NatsSettings& settings, const std::string& cluster, const std::string& node,
            const std::string& reply_prefix);
  void UseJetStream(const NatsSettings& settings, const std::string& cluster,
                    const std::string& node);
  void TakeConsumer(const std::string& cluster, const std::string& node,
                    platform::WakeSignal& arrived);

  natsMsg* Held(const std::string& name) {
    auto found = held.find(name);
    if (found == held.end()) {
      throw std::system_error(ENOENT, std::generic_category(), "no message " + name + " waits");
    }
    return found->second.message;
  }

  void Hold(const std::string& name, natsMsg* message, int64_t now_ns) {
    Forget(name);
    held[name] = {message, now_ns};
  }

  void Forget(const std::string& name) {
    auto found = held.find(name);
    if (found == held.end()) return;
    arrivals->Released(natsMsg_GetDataLength(found->second.message));
    natsMsg_Destroy(found->second.message);
    held.erase(found);
  }
};

NatsTransport::NatsTransport(platform::Os& os, const NatsSettings& settings, std::string node,
                             std::string computer, std::string dead_folder)
    : os_(os),
      settings_(settings),
      cluster_(settings.cluster),
      node_(std::move(node)),
      computer_(std::move(computer)),
      dead_folder_(std::move(dead_folder)),
      connection_(Connect(settings)) {}

void NatsTransport::Connection::SetOptions(const NatsSettings& settings,
                                           const std::string& reply_prefix,
                                           platform::WakeSignal& arrived) {
  Check(natsOptions_Create(&options), "make the options");
  std::vector<const char*> servers;
  for (const std::string& server : settings.servers) servers.push_back(server.c_str());
  Check(natsOptions_SetServers(options, servers.data(), static_cast<int>(servers.size())),
        "take the server list");
  // A file named wrong is told at once, not by the servers' refusal.
  CheckSettingsFiles(settings);
  SetCredentials(options, settings);
  SetTls(options, settings);
  Check(natsOptions_SetCustomInboxPrefix(options, reply_prefix.c_str()), "take the inbox");
  // A server that fails is left for another of the list, for as long as the engine runs.
  Check(natsOptions_SetTimeout(options, kConnectWaitMs), "set the wait for connecting");
  Check(natsOptions_SetMaxReconnect(options, -1), "set reconnecting");
  Check(natsOptions_SetReconnectWait(options, 100), "set reconnecting");
  changed = &arrived;
  FollowConnection();
}

void NatsTransport::Connection::FollowConnection() {
  Check(natsOptions_SetReconnectedCB(
            options,
            [](natsConnection*, void* closure) {
              auto& c = *static_cast<Connection*>(closure);
              c.reconnected = true;
              c.connected_since_s = WallSeconds(*c.clock);
              c.changed->Notify();
            },
            this),
        "follow reconnecting");
  Check(natsOptions_SetClosedCB(
            options,
            [](natsConnection*, void* closure) {
              auto& c = *static_cast<Connection*>(closure);
              std::lock_guard lock(c.closing);
              c.closed = true;
              c.closed_told.notify_all();
            },
            this),
        "follow closing");
  Check(natsOptions_SetDisconnectedCB(
            options,
            [](natsConnection*, void* closure) {
              auto& c = *static_cast<Connection*>(closure);
              c.connected_since_s = 0;
              c.changed->Notify();
            },
            this),
        "follow reconnecting");
}

void NatsTransport::Connection::Open(const NatsSettings& settings, const std::string& cluster,
                                     const std::string& node, const std::string& reply_prefix) {
  natsStatus connected = natsConnection_Connect(&connection, options);
  if (std::string refusal = Refusal(connected, settings); !refusal.empty()) {
    throw WrongSettings(refusal);
  }
  if (connected == NATS_NO_SERVER) {
    throw TransportUnavailable(EAGAIN, std::generic_category(),
                               "no message server answers at " + text::Join(settings.servers, ","));
  }
  Check(connected, "connect");
  connected_since_s = WallSeconds(*clock);
  stream = nats_names::Inbox(cluster, node);
  CheckPermitted(connection, settings, node, reply_prefix, stream);
}

void NatsTransport::Connection::UseJetStream(const NatsSettings& settings,
                                             const std::string& cluster, const std::string& node) {
  jsOptions js_options;
  jsOptions_Init(&js_options);
  js_options.Wait = kSetUpWaitMs;
  Check(natsConnection_JetStream(&set_up_js, connection, &js_options), "use JetStream");
  js_options.Wait = kRequestWaitMs;
  window.Configure(js_options);
  Check(natsConnection_JetStream(&js, connection, &js_options), "use JetStream");
  window.Use(js);

  // A node makes nothing on the servers: the administrator's orv cluster-setup has made its
  // stream and consumer and the buckets, and they are used only as that makes them.
  Check(CheckNodeStores(set_up_js, cluster, node, Replicas(settings.servers.size()), limits),
        "look at the streams and the buckets");
  Check(js_KeyValue(&joined, js, nats_names::JoinedBucket(cluster).c_str()),
        "open the bucket of the nodes");
  Check(js_KeyValue(&alive, js, nats_names::AliveBucket(cluster).c_str()),
        "open the bucket of the heartbeats");
}

void NatsTransport::Connection::TakeConsumer(const std::string& cluster, const std::string& node,
                                             platform::WakeSignal& arrived) {
  ConsumerShape shape = InboxConsumer(cluster, node, limits);
  jsConsumerInfo* before = nullptr;
  Check(
      js_GetConsumerInfo(&before, set_up_js, stream.c_str(), shape.name.c_str(), nullptr, nullptr),
      "look at the consumer " + shape.name);
  consumer = shape.name;
  earlier.out = before->NumAckPending > 0;
  // Each comes again once its wait is over, counted from when it was last handed out or said to
  // be in progress.
  earlier.until_ns = clock->WallNanoseconds() + kEarlierAtMostWaits * shape.ack_wait_ns;
  jsConsumerInfo_Destroy(before);
  jsSubOptions sub_options;
  jsSubOptions_Init(&sub_options);
  sub_options.Stream = stream.c_str();
  sub_options.Consumer = shape.name.c_str();
  Check(js_PullSubscribe(&inbox, set_up_js, shape.filter.c_str(), shape.name.c_str(), nullptr,
                         &sub_options, nullptr),
        "take the consumer " + shape.name);
  HeldLimits held_limits = HeldFor(limits);
  arrivals = std::make_unique<NatsArrivals>(
      inbox, arrived, ArrivalLimits{static_cast<size_t>(held_limits.messages), held_limits.bytes});
}

std::unique_ptr<NatsTransport::Connection> NatsTransport::Connect(const NatsSettings& settings) {
  auto connection = std::make_unique<Connection>(cluster_);
  Connection& c = *connection;
  std::string reply_prefix = nats_names::ReplyPrefix(node_);
  c.clock = &os_.clock();
  c.SetOptions(settings, reply_prefix, arrived_);
  c.Open(settings, cluster_, node_, reply_prefix);
  c.UseJetStream(settings, cluster_, node_);
  c.TakeConsumer(cluster_, node_, arrived_);
  return connection;
}

NatsTransport::~NatsTransport() = default;

std::string NatsTransport::ConnectionState() const {
  Connection& c = *connection_;
  int64_t since = c.connected_since_s.load();
  char url[256] = "";
  if (since == 0 || natsConnection_GetConnectedUrl(c.connection, url, sizeof url) != NATS_OK) {
    return "not connected: the message servers do not answer; trying again";
  }
  platform::Moment local = platform::LocalMomentOf(since * 1000000000);
  char clock[16] = "";
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.hour, local.minute, local.second);
  return std::string("connected to ") + url + " since " + clock;
}

std::string NatsTransport::Describe() const { return "NATS " + text::Join(settings_.servers, ","); }

bool NatsTransport::MoveToServers(const std::vector<std::string>& servers) {
  NatsSettings moved = settings_;
  moved.servers = servers;
  // The messages held on the old connection are handed out again on the new one, unacknowledged.
  connection_ = Connect(moved);
  settings_ = std::move(moved);
  return true;
}

void NatsTransport::Join() {
  Check(kvStore_Put(nullptr, connection_->joined, node_.c_str(), computer_.data(),
                    static_cast<int>(computer_.size())),
        "join");
}

bool NatsTransport::Knows(const std::string& node) {
  Connection& c = *connection_;
  if (node == node_ || c.known.contains(node)) return true;
  if (!nats_names::ValidToken(node)) return false;
  // One that joined a moment ago may not be listed yet.
  kvEntry* entry = nullptr;
  natsStatus status = kvStore_Get(&entry, c.joined, node.c_str());
  kvEntry_Destroy(entry);
  if (status == NATS_NOT_FOUND) return false;
  Check(status, "look up the node " + node);
  c.known.insert(node);
  return true;
}

std::vector<std::string> NatsTransport::Nodes() {
  Connection& c = *connection_;
  Check(c.joined_keys.Update(c.js, os_.WallNanoseconds(),
                             std::exchange(c.list_afresh, false)),
        "list the nodes");
  return {c.joined_keys.keys().begin(), c.joined_keys.keys().end()};
}

void NatsTransport::ForgetNodeList() { connection_->list_afresh = true; }

void NatsTransport::CheckAfterReconnecting() {
  if (connection_->reconnected.exchange(false)) {
    Check(CheckNodeStores(connection_->set_up_js, cluster_, node_,
                          Replicas(settings_.servers.size()), connection_->limits),
          "look at the streams and the buckets again");
  }
}

bool NatsTransport::NearQuota(const std::string& to) {
  Connection& c = *connection_;
  int64_t room = std::max<int64_t>(1, c.limits.pair_messages - kQuotaKeptFree);
  int64_t& waiting = c.sent_waiting[to];
  if (waiting < room) return false;
  std::string subject = nats_names::Subject(cluster_, to, node_);
  jsOptions options;
  jsOptions_Init(&options);
  options.Stream.Info.SubjectsFilter = subject.c_str();
  jsStreamInfo* info = nullptr;
  natsStatus status =
      js_GetStreamInfo(&info, c.js, nats_names::Inbox(cluster_, to).c_str(), &options, nullptr);
  // Unanswered, the servers' own quota still stands behind.
  if (status != NATS_OK) return false;
  waiting = 0;
  if (const jsStreamStateSubjects* subjects = info->State.Subjects) {
    for (int i = 0; i < subjects->Count; ++i) {
      if (subject == subjects->List[i].Subject) waiting = subjects->List[i].Msgs;
    }
  }
  jsStreamInfo_Destroy(info);
  return waiting >= room;
}

bool NatsTransport::Send(const std::string& to, SpoolMessage message) {
  CheckAfterReconnecting();
  if (!Knows(to)) return false;
  message.from = node_;
  std::string bytes = FormatMessage(message);
  std::string subject = nats_names::Subject(cluster_, to, node_);
  // The same id on every try: the stream keeps one copy however many tries reached it.
  std::string id = node_ + "-" + (message.id.empty() ? platform::RandomId() : message.id);
  Connection& c = *connection_;
  // What the servers would refuse however often it is sent is refused here, once.
  int64_t largest =
      std::min<int64_t>(natsConnection_GetMaxPayload(c.connection), c.limits.message_bytes);
  if (static_cast<int64_t>(bytes.size() + id.size() + kHeaderRoom) > largest) {
    throw MessageTooBig(std::to_string(bytes.size()) +
                        " bytes is more than the message servers take (" + std::to_string(largest) +
                        ")");
  }
  // A file's chunks go out in a window, without waiting for each acknowledgement; the receiver
  // keeps a chunk only at its offset and asks again for what did not come in order.
  if (message.kind == MessageKind::kChunk) {
    // One the quota leaves no room for is as one refused: the receiver asks again for what did
    // not come.
    if (NearQuota(to)) return true;
    Check(c.window.Publish(subject, id, bytes, kRequestWaitMs), "send to " + to);
    ++c.sent_waiting[to];
    return true;
  }
  if (NearQuota(to)) {
    throw QuotaFull(EAGAIN, std::generic_category(),
                    "the messages waiting for " + to + " fill their quota");
  }
  // Anything else goes once all before it is stored, so that it overtakes none of it.
  Check(c.window.Settle(kRequestWaitMs), "send to " + to);
  jsErrCode refused = static_cast<jsErrCode>(0);
  natsStatus status = c.window.PublishAndWait(subject, id, bytes, kRequestWaitMs, refused);
  if (status == NATS_OK) {
    ++c.sent_waiting[to];
    return true;
  }
  if (refused == JSStreamStoreFailedErr) {
    // The quota of messages waiting from this node for that one is full, or that node's stream
    // is: the text waits here, nothing is dropped, and goes once the receiver has taken some.
    throw QuotaFull(
        EAGAIN, std::generic_category(),
        "the messages waiting for " + to + " fill their quota: " + natsStatus_GetText(status));
  }
  Check(status, "send to " + to);
  return true;
}

void NatsTransport::SettleSent() { Check(connection_->window.Settle(kRequestWaitMs), "send"); }

std::vector<std::string> NatsTransport::Waiting() {
  CheckAfterReconnecting();
  Connection& c = *connection_;
  // Cleared before taking: what arrives in between is taken now and wakes the engine once more.
  arrived_.Clear();
  Check(c.arrivals->TakeFailure(), "fetch the waiting messages");
  int64_t now = os_.WallNanoseconds();
  for (auto& [name, entry] : c.held) {
    if (now - entry.since_ns < kStillWorkingNs) continue;
    if (natsMsg_InProgress(entry.message, nullptr) == NATS_OK) entry.since_ns = now;
  }
  for (natsMsg* message : c.arrivals->Take()) {
    uint64_t sequence = StreamSequence(message);
    if (sequence == 0) {
      c.arrivals->Released(natsMsg_GetDataLength(message));
      natsMsg_Destroy(message);
      continue;
    }
    char name[24];
    std::snprintf(name, sizeof name, "%020llu", static_cast<unsigned long long>(sequence));
    // A message handed out again replaces the copy held before.
    c.Hold(name, message, now);
  }
  if (c.earlier.out &&
      (now >= c.earlier.until_ns || now - c.earlier.asked_ns >= kAskEarlierEveryNs)) {
    c.earlier.asked_ns = now;
    jsConsumerInfo* info = nullptr;
    if (now >= c.earlier.until_ns) {
      c.earlier.out = false;
    } else if (js_GetConsumerInfo(&info, c.js, c.stream.c_str(), c.consumer.c_str(), nullptr,
                                  nullptr) == NATS_OK) {
      c.earlier.out = info->NumAckPending > static_cast<int64_t>(c.held.size());
      jsConsumerInfo_Destroy(info);
    }
  }
  std::vector<std::string> names;
  if (c.earlier.out) return names;
  // Names sort as their sequence numbers do.
  for (const auto& [name, entry] : c.held) names.push_back(name);
  return names;
}

std::string NatsTransport::SenderOf(const std::string& name) const {
  auto found = connection_->held.find(name);
  return found == connection_->held.end() ? std::string{}
                                          : SenderToken(natsMsg_GetSubject(found->second.message));
}

std::optional<SpoolMessage> NatsTransport::Read(const std::string& name, std::string& problem) {
  natsMsg* message = connection_->Held(name);
  int length = natsMsg_GetDataLength(message);
  if (length > kMaxMessageBytes) {
    problem = "too big";
    return std::nullopt;
  }
  std::vector<std::string> subject = text::Split(natsMsg_GetSubject(message), '.');
  if (subject.size() != 4 || subject[2] != node_ || !nats_names::ValidToken(subject[3])) {
    problem = "sent on a subject of another node";
    return std::nullopt;
  }
  std::string id = MessageId(message);
  if (id.empty()) {
    problem = "no message id";
    return std::nullopt;
  }
  std::optional<SpoolMessage> parsed =
      ParseMessage(std::string(natsMsg_GetData(message), static_cast<size_t>(length)), problem);
  if (!parsed) return std::nullopt;
  parsed->from = subject[3];
  // Its sender's id, under the sender's name: no node can give a message another node's id.
  parsed->id = subject[3] + "/" + id;
  return parsed;
}

void NatsTransport::Remove(const std::string& name) {
  natsMsg* message = connection_->Held(name);
  // Not waited for: the acknowledgements of a round leave together in the connection's next
  // write. One that is lost brings its message again, and its id tells it was applied.
  Check(natsMsg_Ack(message, nullptr), "acknowledge " + name);
  connection_->Forget(name);
}

void NatsTransport::SetAside(const std::string& name) {
  natsMsg* message = connection_->Held(name);
  os_.CreateFolders(dead_folder_);
  os_.ReplaceFile(dead_folder_ + "\\" + name,
                  "Subject: " + std::string(natsMsg_GetSubject(message)) + "\n" +
                      std::string(natsMsg_GetData(message),
                                  static_cast<size_t>(natsMsg_GetDataLength(message))));
  Check(natsMsg_Term(message, nullptr), "set aside " + name);
  connection_->Forget(name);
}

void NatsTransport::Beat() {
  // Every node reads every heartbeat: it carries only the token that tells this computer's
  // engine from another's, never a host path or a process id.
  Check(kvStore_Put(nullptr, connection_->alive, node_.c_str(), computer_.data(),
                    static_cast<int>(computer_.size())),
        "renew the heartbeat");
}

void NatsTransport::Leave() { Check(kvStore_Delete(connection_->alive, node_.c_str()), "leave"); }

std::optional<Heartbeat> NatsTransport::LiveHeartbeat(const std::string& node, int64_t now_ns,
                                                      int64_t) {
  Connection& c = *connection_;
  if (node != node_) {
    // The bucket forgets a heartbeat that was not renewed within its time to live. One that was
    // deleted as its engine stopped stays listed until then: what another node's heartbeat
    // carries is read only for this node's own.
    Check(c.alive_keys.Update(c.js, now_ns, false), "list the heartbeats");
    if (!c.alive_keys.keys().contains(node)) return std::nullopt;
    return Heartbeat{};
  }
  kvEntry* entry = nullptr;
  natsStatus status = kvStore_Get(&entry, c.alive, node.c_str());
  if (status == NATS_NOT_FOUND) return std::nullopt;
  Check(status, "read the heartbeat of " + node);
  Heartbeat heartbeat;
  heartbeat.prefix.assign(static_cast<const char*>(kvEntry_Value(entry)),
                          static_cast<size_t>(kvEntry_ValueLen(entry)));
  kvEntry_Destroy(entry);
  return heartbeat;
}

}  // namespace engine
