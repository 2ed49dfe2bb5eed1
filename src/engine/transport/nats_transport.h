// The transport between hosts: a cluster of message servers with JetStream. Every message is
// published on orv.<cluster>.<destination>.<sender> with an id of its own, so the stream drops a
// publish that was repeated; it waits in the destination's own stream, within the sender's quota
// there, until the destination's consumer hands it out, and is acknowledged only once it was
// handled. The sender is read from the subject, which the server lets each node publish only as
// itself. Which nodes joined, and which of them live, are kept in two key-value buckets; a
// heartbeat expires with its bucket's time to live. The administrator makes the streams, their
// consumers and the buckets (nats_cluster_setup.h); a node only uses them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/transport/nats_settings.h"
#include "engine/transport/transport.h"
#include "platform/os.h"
#include "platform/wake_signal.h"

namespace engine {

class NatsTransport : public Transport {
 public:
  // Connects, and checks that this node's stream and consumer and the buckets are the project's.
  // `computer` is what this computer's heartbeats carry (its HeartbeatToken), `dead_folder` the
  // virtual path of the folder where messages are set aside.
  NatsTransport(platform::Os& os, const NatsSettings& settings, std::string node,
                std::string computer, std::string dead_folder);
  ~NatsTransport() override;

  const std::string& node() const override { return node_; }
  void Join() override;
  bool Knows(const std::string& node) override;
  std::vector<std::string> Nodes() override;
  void ForgetNodeList() override;
  std::string Describe() const override;
  std::string ConnectionState() const override;
  bool MoveToServers(const std::vector<std::string>& servers) override;

  bool Send(const std::string& to, SpoolMessage message) override;
  // The chunks in the publish window, done again where they failed.
  void SettleSent() override;
  // The messages handed out and not yet settled, oldest first. They are fetched on a thread of
  // their own while those held stay within a count and a size, so that messages the engine leaves
  // waiting (for an inbox that is full) do not keep the others from coming; the server is told
  // that those held long are still being worked on.
  std::vector<std::string> Waiting() override;
  std::optional<std::string> ArrivalFolder() const override { return std::nullopt; }
  std::optional<int> ArrivalDescriptor() const override { return arrived_.descriptor(); }
  // The sender of the subject, which the servers vouch for.
  std::string SenderOf(const std::string& name) const override;
  std::optional<SpoolMessage> Read(const std::string& name, std::string& problem) override;
  void Remove(const std::string& name) override;
  void SetAside(const std::string& name) override;
  std::string DeadFolder() const override { return dead_folder_; }

  void Beat() override;
  void Leave() override;
  std::optional<Heartbeat> LiveHeartbeat(const std::string& node, int64_t now_ns,
                                         int64_t fresh_ns) override;

 private:
  struct Connection;
  // Connects, and finds the node's stream and consumer and the buckets as orv cluster-setup makes
  // them; throws
  // TransportUnavailable when the servers do not answer, ClusterNotSetUp when the stores are not
  // the project's.
  std::unique_ptr<Connection> Connect(const NatsSettings& settings);
  // Whether this node's messages waiting for `to` leave too little of its quota free to send
  // another; asks the servers only when they may.
  bool NearQuota(const std::string& to);
  // After the connection found its way back to a server, the stores are looked at again.
  void CheckAfterReconnecting();

  platform::Os& os_;
  NatsSettings settings_;
  std::string cluster_;
  std::string node_;
  std::string computer_;
  std::string dead_folder_;
  // Told by the fetching thread when messages arrived; it outlives the connections.
  platform::WakeSignal arrived_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace engine
