// The message servers of a cluster of computers on this host, for the tests and benchmarks that
// carry the cluster between hosts: configured by orv cluster-config, started as real nats-server
// processes, and killed by their process ids when the object goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

// Where the servers and the administrator's set-up run, as the command lines they run under:
// server K under servers[K] (every server under servers[0] when there is one), orv cluster-setup
// under setup. Nothing: here, as the caller.
struct NatsLaunchers {
  std::vector<std::vector<std::string>> servers;
  std::vector<std::string> setup;
};

class NatsServers {
 public:
  // Where nats-server is installed; empty when it is not.
  static std::string Binary();

  // Writes the configuration into `folder` (which must not exist yet), with further options of
  // orv cluster-config, starts the servers under their launchers and, unless told not to, makes
  // the cluster's stores as the administrator does; throws when orv cluster-config or
  // cluster-setup fails.
  NatsServers(const std::string& folder, const std::string& cluster, int servers,
              const std::vector<std::string>& nodes,
              const std::vector<std::string>& config_options = {},
              const NatsLaunchers& launchers = {}, bool set_up = true);

  // orv cluster-setup, under its launcher.
  ProcessResult SetUp() const;
  std::string AdminPassword() const;

  // What follows "init --node NODE" to make a prefix a node of this cluster.
  std::vector<std::string> NodeArguments(const std::string& node) const;
  // What the README.txt of orv cluster-config tells the operator to follow "init --node NODE"
  // with on that node's host.
  std::vector<std::string> ReadmeArguments(const std::string& node) const;
  std::string PasswordFile(const std::string& node) const;
  // Every server's client URL, comma-separated.
  const std::string& urls() const { return urls_; }
  void Kill(size_t server) { processes_[server]->Kill(); }
  int Pid(size_t server) const { return processes_[server]->pid(); }
  // Starts a server that was killed again, on its configuration and store.
  void Start(size_t server) {
    processes_[server] = std::make_unique<RecordedProcess>(commands_[server]);
  }

 private:
  std::string folder_;
  std::string cluster_;
  std::vector<std::string> launcher_;
  std::string urls_;
  std::vector<std::vector<std::string>> commands_;
  std::vector<std::unique_ptr<RecordedProcess>> processes_;
};

}  // namespace testing_support
