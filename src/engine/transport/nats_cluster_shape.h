// What the cluster's stream and buckets are once the administrator's `orv cluster-setup` has made
// them. Nodes only use them, and an engine refuses to run on a stream or bucket of any other
// shape: a node that reached fresh servers first and made them its own way (a republish of every
// message to itself, a heartbeat bucket whose entries never expire) must not be followed.
//
// Every store is bounded. The stream holds at most `stream_bytes`; each sender-to-receiver
// subject at most `pair_messages` waiting messages, and a publish beyond that is refused, so a
// node that floods another fills only its own quota and waits with the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct NatsLimits {
  int64_t stream_bytes = int64_t{1} << 30;  // on each server
  int64_t pair_messages = 1000;             // waiting from one node to another
  int32_t message_bytes = 1 << 20;          // the servers' own largest message
};

struct StoreShape {
  std::string name;     // the stream's name: ORV_<cluster>, KV_<bucket>
  std::string subject;  // all it holds: orv.<cluster>.>, $KV.<bucket>.>
  bool bucket = false;  // a key-value bucket: the last value of each key, read directly
  int replicas = 1;
  int64_t max_bytes = 0;
  int32_t max_message = 0;
  // The stream: messages waiting on a subject (one sender to one receiver), refused beyond.
  // A bucket: the values kept of a key.
  int64_t per_subject = 0;
  int64_t max_age_ns = 0;  // a bucket's time to live; 0: none
};

// The stream, the bucket of the nodes that joined, and the one of their heartbeats.
std::vector<StoreShape> ClusterShape(const std::string& cluster, int replicas,
                                     const NatsLimits& limits);

}  // namespace engine
