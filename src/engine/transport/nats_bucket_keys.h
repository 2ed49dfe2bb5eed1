// The keys a bucket holds, as the servers list the subjects of its stream: which nodes joined, and
// whose heartbeats live (a heartbeat that was not renewed within the bucket's time to live is gone
// from it). One request answers for every node, where reading each node's value would take one a
// node; no consumer is needed, which a node may not make.
#pragma once

#include <nats/nats.h>

#include <cstdint>
#include <set>
#include <string>

namespace engine {

class NatsBucketKeys {
 public:
  // Lists the bucket again when the last list is older than `every_ns`.
  NatsBucketKeys(std::string bucket, int64_t every_ns)
      : bucket_(std::move(bucket)), every_ns_(every_ns) {}

  // The keys, listed again when due or when `afresh`. While the servers do not answer (a server
  // failing over) the last list stands; the status is given only when there is none yet.
  natsStatus Update(jsCtx* js, int64_t now_ns, bool afresh);
  const std::set<std::string>& keys() const { return keys_; }

 private:
  std::string bucket_;
  int64_t every_ns_;
  int64_t listed_ns_ = 0;
  std::set<std::string> keys_;
};

}  // namespace engine
