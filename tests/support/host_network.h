// Separate hosts on one machine, for a test: a network namespace a host, each linked by a veth
// pair of its own to a hub namespace where the servers run. The hosts share no loopback and each
// has a route to the hub's server address alone; the hub has no route out of the star. Asked to,
// the hub routes between the hosts instead, as a network of servers and nodes on hosts of their
// own. The namespaces, and with them the links, go with the object.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Empty when this machine lets a test make network namespaces; otherwise why not.
std::string NetworkNamespacesUnavailable();

class HostNetwork {
 public:
  static constexpr const char* kHub = "hub";
  // Where the hub's servers listen; every host reaches it through its own link.
  static constexpr const char* kServerAddress = "10.213.0.1";

  // Names the namespaces after `tag`, which no other test run uses, and the hosts.
  HostNetwork(const std::string& tag, const std::vector<std::string>& hosts,
              bool hosts_reach_each_other = false);
  HostNetwork(const HostNetwork&) = delete;
  HostNetwork& operator=(const HostNetwork&) = delete;
  // Kills what still runs in the namespaces, and deletes them.
  ~HostNetwork();

  // Makes the namespaces and links; gives the command that failed and what it said, or empty.
  std::string Build();
  // The command that runs a program on `host` (or on kHub).
  std::vector<std::string> Launcher(const std::string& host) const;
  // The host's own address, on its link to the hub.
  std::string Address(const std::string& host) const;
  // The ids of the processes that run on `host`.
  std::vector<int> Processes(const std::string& host) const;

 private:
  std::string Namespace(const std::string& host) const;

  std::string ip_;
  std::string tag_;
  std::vector<std::string> hosts_;
  bool hosts_reach_each_other_;
  std::vector<std::string> made_;  // the namespaces made so far
};

}  // namespace testing_support
