// The names one cluster uses on its message servers. A message travels on the subject
// orv.<cluster>.<destination>.<sender>, so the server's permissions can let a node publish only as
// itself and the receiver reads the sender from the subject. The messages for each node live in a
// stream of that node's own, which its one consumer hands out; which nodes joined and which of
// them live are two key-value buckets.
#pragma once

#include <string>

namespace engine::nats_names {

// Node and cluster names are subject tokens: letters, digits, '-' and '_'.
bool ValidToken(const std::string& name);

std::string Subject(const std::string& cluster, const std::string& to, const std::string& from);
// What a node receives: every subject whose destination is the node.
std::string InboxFilter(const std::string& cluster, const std::string& node);
// The stream of the messages waiting for a node.
std::string Inbox(const std::string& cluster, const std::string& node);
// The one stream of every node's messages that an earlier version made; set-up removes it.
std::string EarlierStream(const std::string& cluster);
// The durable consumer of a node, named after it.
std::string Consumer(const std::string& node);
std::string JoinedBucket(const std::string& cluster);
std::string AliveBucket(const std::string& cluster);
// The prefix of the subjects on which the server answers a node's requests; only that node may
// subscribe to them.
std::string ReplyPrefix(const std::string& node);
// The administrator's user on the servers, the only one that may make or change the streams,
// their consumers and the buckets. It holds a '.', which no node name does.
std::string AdminUser();

}  // namespace engine::nats_names
