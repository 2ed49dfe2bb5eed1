// The transport between the engines of one cluster on one host: a spool folder shared by all
// nodes, with a folder per node. A message is written whole under a temporary name in the node's
// tmp folder and then renamed into its new folder, the way Maildir delivers mail, so a reader
// never sees half a message and no lock is needed. Names sort in the order they were written.
//
// A message file: "ORV-SPOOL 1", header lines "Name: value", an empty line, then the body.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"

namespace engine {

// The largest message that is accepted: texts are small, files are bounded too.
inline constexpr int64_t kMaxMessageBytes = 64 * 1024 * 1024;

struct SpoolMessage {
  std::string kind;  // "text", "post", "fetch", "file", "refused"
  std::string from;
  std::map<std::string, std::string> headers;
  std::string body;
};

class Spool {
 public:
  // `folder` is the spool's virtual path (Z:\... for a host folder); `node` this node's name.
  Spool(platform::Os& os, std::string folder, std::string node);

  const std::string& node() const { return node_; }
  // Makes this node's folders; a node is known to the others once its folder exists.
  void Join();
  bool Knows(const std::string& node);
  std::vector<std::string> Nodes();

  // Delivers a message into the node's folder; false when the node is unknown.
  bool Send(const std::string& to, SpoolMessage message);
  // The names of the waiting messages, oldest first.
  std::vector<std::string> Waiting();
  // Reads a waiting message; nothing for one that is malformed or too big (it is then removed).
  std::optional<SpoolMessage> Read(const std::string& name, std::string& problem);
  void Remove(const std::string& name);

  // Liveness: the engine touches its heartbeat; a node lives while its heartbeat is fresh.
  void Beat();
  void Leave();
  bool Alive(const std::string& node, int64_t now_ns, int64_t fresh_ns);

 private:
  std::string NodeFolder(const std::string& node) const;
  std::string UniqueName();

  platform::Os& os_;
  std::string folder_;
  std::string node_;
  uint64_t counter_ = 0;
};

std::string FormatMessage(const SpoolMessage& message);
std::optional<SpoolMessage> ParseMessage(const std::string& bytes);

}  // namespace engine
