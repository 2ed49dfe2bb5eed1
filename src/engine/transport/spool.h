// The transport between the engines of one cluster on one host: a spool folder shared by all
// nodes, with a folder per node. A message is written whole under a temporary name in the
// sender's own tmp folder and then renamed into the receiver's new folder, the way Maildir
// delivers mail, so a reader never sees half a message and no lock is needed. Names sort in the
// order they were written. A message that cannot be handled is set aside in the node's dead
// folder, where a person can look at it.
//
// Everything in the spool is read as untrusted input (see platform/private_files.h): a node
// writes only in its own folders, and into another node's new folder by a rename.
//
// A message file holds one message in the format of message_format.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/transport/transport.h"
#include "platform/os.h"

namespace engine {

class Spool : public Transport {
 public:
  // `folder` is the spool's virtual path (Z:\... for a host folder); `node` this node's name.
  // A message of more than `largest_message` bytes is not sent.
  Spool(platform::Os& os, std::string folder, std::string node,
        int64_t largest_message = kMaxMessageBytes);

  const std::string& node() const override { return node_; }
  // Makes this node's folders; a node is known to the others once its folder exists.
  void Join() override;
  bool Knows(const std::string& node) override;
  std::vector<std::string> Nodes() override;
  // The folder is listed afresh every time.
  void ForgetNodeList() override {}
  std::string Describe() const override { return "spool " + folder_; }
  // A spool has no servers.
  bool MoveToServers(const std::vector<std::string>&) override { return false; }

  // Delivers a message into the node's folder; false when the node is unknown. Throws
  // MessageTooBig for one that is larger than the largest it sends.
  bool Send(const std::string& to, SpoolMessage message) override;
  // The names of the waiting messages, oldest first.
  std::vector<std::string> Waiting() override;
  std::optional<std::string> ArrivalFolder() const override { return OwnFolder() + "/new"; }
  std::optional<int> ArrivalDescriptor() const override { return std::nullopt; }
  // Names end with the sender's name, which only takes turns: the message says who sent it.
  std::string SenderOf(const std::string& name) const override;
  // Reads a waiting message; nothing, and the problem, for one that is no regular file, is
  // malformed or too big. Its id is its name, which no other message of the spool has.
  std::optional<SpoolMessage> Read(const std::string& name, std::string& problem) override;
  void Remove(const std::string& name) override;
  // Moves a waiting message (or whatever stands under its name) into the dead folder.
  void SetAside(const std::string& name) override;
  std::string DeadFolder() const override { return folder_ + "\\" + node_ + "\\dead"; }

  // Liveness: the engine renews its heartbeat; a node lives while its heartbeat is fresh and the
  // process that wrote it still runs (all nodes of a spool are on this host).
  void Beat() override;
  void Leave() override;
  std::optional<Heartbeat> LiveHeartbeat(const std::string& node, int64_t now_ns,
                                         int64_t fresh_ns) override;

 private:
  // The host folder of a node as it is spelled on disk; nothing for a node with no real folder.
  std::optional<std::string> NodeFolder(const std::string& node);
  std::string OwnFolder() const { return root_ + "/" + node_; }
  std::string UniqueName();

  platform::Os& os_;
  std::string folder_;
  platform::PrivateFiles& files_;  // where the spool's files are reached
  std::string root_;               // the spool's host folder
  std::string node_;
  int64_t largest_message_;
  uint64_t counter_ = 0;
};

}  // namespace engine
