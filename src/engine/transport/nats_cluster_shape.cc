#include "engine/transport/nats_cluster_shape.h"

#include "engine/transport/nats_names.h"

namespace engine {
namespace {

constexpr int64_t kSecondNs = 1000LL * 1000 * 1000;
constexpr int64_t kHeartbeatLivesNs = 5 * kSecondNs;
// A bucket holds a short value a node; a thousand nodes fit many times over.
constexpr int64_t kBucketBytes = 16LL << 20;
constexpr int32_t kBucketValueBytes = 4096;

}  // namespace

std::vector<StoreShape> ClusterShape(const std::string& cluster, int replicas,
                                     const NatsLimits& limits) {
  std::string stream = nats_names::Stream(cluster);
  std::string joined = nats_names::JoinedBucket(cluster);
  std::string alive = nats_names::AliveBucket(cluster);
  return {
      {stream, "orv." + cluster + ".>", false, replicas, limits.stream_bytes, limits.message_bytes,
       limits.pair_messages, 0},
      {"KV_" + joined, "$KV." + joined + ".>", true, replicas, kBucketBytes, kBucketValueBytes, 1,
       0},
      {"KV_" + alive, "$KV." + alive + ".>", true, replicas, kBucketBytes, kBucketValueBytes, 1,
       kHeartbeatLivesNs},
  };
}

}  // namespace engine
