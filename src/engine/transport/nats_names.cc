/*
 * Builds, by joining strings, the subjects, streams, buckets and users that one cluster uses. The
 * builders check nothing themselves, so their results keep their shape only when the cluster and
 * node names have passed ValidToken.
 */
#include "engine/transport/nats_names.h"

namespace engine::nats_names {

// A '.' would add a token to the subject, and '*' or '>' would turn it into a wildcard, so only
// listed characters pass.
bool ValidToken(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string Subject(const std::string& cluster, const std::string& to, const std::string& from) {
  return "orv." + cluster + "." + to + "." + from;
}

std::string InboxFilter(const std::string& cluster, const std::string& node) {
  return Subject(cluster, node, "*");
}

std::string Inbox(const std::string& cluster, const std::string& node) {
  return "ORV_" + cluster + "_" + node;
}
std::string EarlierStream(const std::string& cluster) { return "ORV_" + cluster; }
std::string Consumer(const std::string& node) { return node; }
std::string JoinedBucket(const std::string& cluster) { return "ORV_" + cluster + "_joined"; }
std::string AliveBucket(const std::string& cluster) { return "ORV_" + cluster + "_alive"; }
std::string ReplyPrefix(const std::string& node) { return "_INBOX_" + node; }
std::string AdminUser() { return "orv.admin"; }

}  // namespace engine::nats_names
