// What the cluster's streams, consumers and buckets are once the administrator's
// `orv cluster-setup` has made them. Nodes only use them, and an engine refuses to run on a store
// or a consumer of any other shape: a node that reached fresh servers first and made them its own
// way (a republish of every message to itself, a heartbeat bucket whose entries never expire, a
// consumer that pushes to a subject of its choice) must not be followed.
//
// Every store is bounded, and no node can use more than its share of them. Each node has a stream
// of the messages waiting for it, of `stream_bytes`; in it, each sender has a quota of
// `pair_messages` messages of at most `message_bytes`, and a publish beyond it is refused. So a
// node that floods another fills only its own quota there, a small part of that node's stream,
// and waits with the rest; a name that is no node has no stream and stores nothing. Each node
// reads its stream through the one consumer the administrator made for it: a node makes no
// consumer at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct NatsLimits {
  int64_t stream_bytes = int64_t{256} << 20;  // the messages waiting for one node
  int64_t pair_messages = 64;                 // waiting from one node for another
  // The servers' largest message: a file's chunk with its headers fits, with room to spare.
  int32_t message_bytes = 384 << 10;
};

// The least largest message: a chunk of a file (256 KiB) with its headers.
inline constexpr int32_t kLeastMessageBytes = 260 << 10;
// A node's stream is at least this many full quotas, so that one sender fills at most a part.
inline constexpr int64_t kQuotasInAStream = 4;

// What one sender can leave waiting for one receiver, at most.
inline int64_t QuotaBytes(const NatsLimits& limits) {
  return limits.pair_messages * limits.message_bytes;
}

struct StoreShape {
  std::string name;     // the stream's name: ORV_<cluster>_<node>, KV_<bucket>
  std::string subject;  // all it holds: orv.<cluster>.<node>.*, $KV.<bucket>.>
  bool bucket = false;  // a key-value bucket: the last value of each key, read directly
  int replicas = 1;
  int64_t max_bytes = 0;
  int32_t max_message = 0;
  // A node's stream: messages waiting from one sender, refused beyond. A bucket: the values
  // kept of a key.
  int64_t per_subject = 0;
  int64_t max_age_ns = 0;  // a bucket's time to live; 0: none
};

// The consumer through which a node takes the messages of its stream: pulled, acknowledged one by
// one, handed out again after `ack_wait_ns` unless acknowledged or said to be in progress.
struct ConsumerShape {
  std::string stream;
  std::string name;
  std::string filter;
  int64_t ack_wait_ns = 0;
  int64_t max_ack_pending = 0;
};

// The stream of the messages waiting for `node`.
StoreShape InboxShape(const std::string& cluster, const std::string& node, int replicas,
                      const NatsLimits& limits);
// The bucket of the nodes that joined, and the one of their heartbeats.
std::vector<StoreShape> BucketShapes(const std::string& cluster, int replicas);
ConsumerShape InboxConsumer(const std::string& cluster, const std::string& node,
                            const NatsLimits& limits);

// How long a heartbeat lives in its bucket unless renewed.
int64_t HeartbeatLivesNs();

// What a node's engine holds of its messages at most, handed out and not yet settled: room for
// the full quotas of a few senders (whose messages wait for an inbox that is full) besides
// everyone else's, so that one sender never keeps the others' messages from being fetched.
struct HeldLimits {
  int64_t messages;
  int64_t bytes;
};
HeldLimits HeldFor(const NatsLimits& limits);
// The most one fetch asks for, besides what is held.
inline constexpr int kFetchBatch = 50;

}  // namespace engine
