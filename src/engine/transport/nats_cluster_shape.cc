#include "engine/transport/nats_cluster_shape.h"

#include <algorithm>

#include "engine/transport/nats_names.h"

namespace engine {
namespace {

constexpr int64_t kSecondNs = 1000LL * 1000 * 1000;
constexpr int64_t kHeartbeatLivesNs = 5 * kSecondNs;
// A bucket holds a short value a node; a thousand nodes fit many times over.
constexpr int64_t kBucketBytes = 16LL << 20;
constexpr int32_t kBucketValueBytes = 4096;
// A message handed out on a connection that broke is handed out again after this. One whose
// handling takes longer comes again too, under the same name, and its id tells when it was
// applied already.
constexpr int64_t kAckWaitNs = 5 * kSecondNs;
// Many small messages of many senders, and the full quotas of this many senders, may be held.
constexpr int64_t kHeldMessages = 2500;
constexpr int64_t kLeastHeldBytes = 64LL << 20;
constexpr int64_t kFullQuotasHeld = 3;

}  // namespace

StoreShape InboxShape(const std::string& cluster, const std::string& node, int replicas,
                      const NatsLimits& limits) {
  return {nats_names::Inbox(cluster, node),
          nats_names::InboxFilter(cluster, node),
          false,
          replicas,
          limits.stream_bytes,
          limits.message_bytes,
          limits.pair_messages,
          0};
}

std::vector<StoreShape> BucketShapes(const std::string& cluster, int replicas) {
  std::string joined = nats_names::JoinedBucket(cluster);
  std::string alive = nats_names::AliveBucket(cluster);
  return {
      {"KV_" + joined, "$KV." + joined + ".>", true, replicas, kBucketBytes, kBucketValueBytes, 1,
       0},
      {"KV_" + alive, "$KV." + alive + ".>", true, replicas, kBucketBytes, kBucketValueBytes, 1,
       kHeartbeatLivesNs},
  };
}

ConsumerShape InboxConsumer(const std::string& cluster, const std::string& node,
                            const NatsLimits& limits) {
  return {nats_names::Inbox(cluster, node), nats_names::Consumer(node),
          nats_names::InboxFilter(cluster, node), kAckWaitNs,
          HeldFor(limits).messages + kFetchBatch};
}

int64_t HeartbeatLivesNs() { return kHeartbeatLivesNs; }

HeldLimits HeldFor(const NatsLimits& limits) {
  return {std::max(kHeldMessages, kFullQuotasHeld * limits.pair_messages),
          std::max(kLeastHeldBytes, kFullQuotasHeld * QuotaBytes(limits))};
}

}  // namespace engine
