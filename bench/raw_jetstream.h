// The message servers' own client doing by hand, with a node's password, what the engines do
// through the servers: the alternative that the engines' figures are set against, measured on the
// same servers in the same run. It uses the receiving node's consumer, so it runs before that
// node's engine starts (which makes the consumer anew).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cluster_bench {

// How a node reaches the servers, as read from its "init" arguments; nothing for the spool.
struct ServerLogin {
  std::string urls;
  std::string cluster;
  std::string folder;  // where orv cluster-config wrote the passwords
};
std::optional<ServerLogin> LoginOf(const std::vector<std::string>& init_arguments);

struct Latency {
  double median_ms = 0;
  double p99_ms = 0;
};

// `texts` small messages from `from` to `to`, one at a time, each taken by a fetch of the
// receiver's consumer that waits for it: from the publish until the fetch returns it.
std::optional<Latency> RawOneWay(const ServerLogin& login, const std::string& from,
                                 const std::string& to, int texts);

// `count` chunk-sized messages from `from` to `to`, with `in_flight` of them waiting for their
// acknowledgement at once (1: one at a time), in MiB/s of publishing; the receiver's consumer
// takes them off the stream afterwards, untimed.
std::optional<double> RawPublishMiBs(const ServerLogin& login, const std::string& from,
                                     const std::string& to, int count, int in_flight);

}  // namespace cluster_bench
