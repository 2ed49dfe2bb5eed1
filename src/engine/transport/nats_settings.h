// How a node reaches the message servers of its cluster, kept in C:\Pathbook. A node with no
// servers there meets its cluster in the spool folder instead.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "node/computer.h"

namespace engine {

struct NatsSettings {
  std::vector<std::string> servers;  // nats://host:port
  std::string cluster;
  std::string user;
  std::string password_file;  // host paths; the password itself is never stored
  std::string creds_file;
  std::string tls_ca;
  std::string tls_cert;
  std::string tls_key;
};

// A node's settings that cannot work: a file they name is missing, or the servers refuse the
// node's user, password, certificates or names. Trying again changes nothing; the message names
// what to set right.
class WrongSettings : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file of the settings, read whole; throws WrongSettings naming the file, what it is and the
// option of orv init that names it (`setting`).
std::string ReadSettingsFile(const std::string& file, const std::string& what,
                             const std::string& setting);
// Throws WrongSettings for the first file the settings name that cannot be read.
void CheckSettingsFiles(const NatsSettings& settings);

void StoreNatsSettings(node::Computer& pc, const NatsSettings& settings);
// What this computer's heartbeats carry between hosts: a random token, made once and kept on the
// computer (C:\ORV\Engine\Heartbeat token), so that its engine knows its own heartbeat after a
// crash, and no other node learns a host path or a process id.
std::string HeartbeatToken(platform::Os& os);
// Nothing for a node of a spool cluster.
std::optional<NatsSettings> LoadNatsSettings(node::Computer& pc);

}  // namespace engine
