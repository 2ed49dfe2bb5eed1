// What the engines of one cluster need from whatever carries messages between them: joining and
// knowing the cluster's nodes, sending a message to a node, taking this node's waiting messages
// one by one and settling each once it was handled, and showing that the engine lives.
//
// A waiting message keeps its name until it is removed or set aside, so a message whose handling
// failed can be tried again in a later round. Everything received is untrusted input; the sender
// of a message is the one the transport vouches for, never one a text names.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/transport/message_kind.h"

namespace engine {

// The largest message that is accepted: texts are small, and files travel in chunks.
inline constexpr int64_t kMaxMessageBytes = 64 * 1024 * 1024;

// What a transport throws while it cannot carry anything for now (a server failing over, the
// cluster choosing a new leader): nothing is wrong with the message at hand, which waits and is
// tried again, as often as it takes, and is never set aside for it.
class TransportUnavailable : public std::system_error {
 public:
  using std::system_error::system_error;
};

// What a transport throws when the messages waiting from this node for that one fill their
// quota: texts for that node wait, the others go on.
class QuotaFull : public TransportUnavailable {
 public:
  using TransportUnavailable::TransportUnavailable;
};

// What a transport throws for a message larger than the largest it carries: it never goes, however
// often it is tried, so its sender fails or sets aside that one message at once and goes on.
class MessageTooBig : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SpoolMessage {
  MessageKind kind = MessageKind::kText;
  std::string from;
  std::map<std::string, std::string> headers;
  std::string body;
  // Given, the same on every try of one message: a transport that keeps ids holds one copy
  // however many tries reached it. Empty, every send is a message of its own.
  std::string id = {};
};

// What a node's heartbeat says of the computer whose engine beats it: on the spool, which one
// host's computers share, the engine's process and the prefix (host folder) it serves; between
// hosts only a token of the computer (pid 0), which tells its own heartbeat from another's.
struct Heartbeat {
  int pid = 0;
  std::string prefix;
};

class Transport {
 public:
  virtual ~Transport() = default;

  virtual const std::string& node() const = 0;
  // Makes this node known to the others.
  virtual void Join() = 0;
  virtual bool Knows(const std::string& node) = 0;
  virtual std::vector<std::string> Nodes() = 0;
  // The next Nodes lists them afresh, whatever was listed a moment ago.
  virtual void ForgetNodeList() = 0;
  // What carries the messages, for a person to read.
  virtual std::string Describe() const = 0;
  // Whether the transport reaches its servers now, for a person to read ("connected to URL since
  // HH:MM:SS", "not connected: ..."); empty for a transport without servers.
  virtual std::string ConnectionState() const { return {}; }
  // Goes on through other message servers; false for a transport without servers. When they do
  // not answer, it throws and goes on through the servers before.
  virtual bool MoveToServers(const std::vector<std::string>& servers) = 0;

  // Hands a message on for the node; false when the node is unknown.
  virtual bool Send(const std::string& to, SpoolMessage message) = 0;
  // Waits until every message handed on so far is stored where its node takes it from; throws as
  // Send does. A transport that stores each message as it is sent has nothing to wait for.
  virtual void SettleSent() {}
  // The names of the waiting messages, oldest first.
  virtual std::vector<std::string> Waiting() = 0;
  // The host folder into which this node's messages arrive, for an idle engine to wait on; none
  // for a transport that tells of arrivals through ArrivalDescriptor.
  virtual std::optional<std::string> ArrivalFolder() const = 0;
  // A descriptor that is readable while messages arrived that Waiting has not listed yet; Waiting
  // reads it empty. None for a transport whose arrivals show in its ArrivalFolder.
  virtual std::optional<int> ArrivalDescriptor() const = 0;
  // The node that sent a waiting message, as far as its name tells, for taking turns; never
  // more than that.
  virtual std::string SenderOf(const std::string& name) const = 0;
  // Reads a waiting message; nothing, and the problem, for one that is malformed or too big. Its
  // id is the transport's own for it: the same each time the message is handed out, and never
  // that of a message of another sender.
  virtual std::optional<SpoolMessage> Read(const std::string& name, std::string& problem) = 0;
  // Settles a message that was handled: it is not received again.
  virtual void Remove(const std::string& name) = 0;
  // Settles a message that cannot be handled, keeping it where a person can look at it.
  virtual void SetAside(const std::string& name) = 0;
  // The virtual path of the folder where messages are set aside.
  virtual std::string DeadFolder() const = 0;

  // Liveness: the engine renews its heartbeat often; a node lives while its heartbeat is fresh.
  virtual void Beat() = 0;
  virtual void Leave() = 0;
  virtual std::optional<Heartbeat> LiveHeartbeat(const std::string& node, int64_t now_ns,
                                                 int64_t fresh_ns) = 0;
  bool Alive(const std::string& node, int64_t now_ns, int64_t fresh_ns) {
    return LiveHeartbeat(node, now_ns, fresh_ns).has_value();
  }
};

}  // namespace engine
