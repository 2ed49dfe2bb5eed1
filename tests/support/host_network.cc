/*
 * Builds a star of network namespaces by running the ip program. Build first collects the commands
 * for the hub and each host, then runs them in order and stops at the first that fails. Each
 * namespace is recorded as soon as it exists, so the destructor also cleans up after a Build that
 * failed half-way. A host's position in the list, counted from 1, fixes its subnet, and Address
 * relies on the same numbering.
 */
#include "support/host_network.h"

#include <signal.h>
#include <unistd.h>

#include <sstream>

#include "support/process.h"

namespace testing_support {
namespace {

std::vector<int> ProcessesIn(const std::string& ip, const std::string& name) {
  std::istringstream listed(RunProcess({ip, "netns", "pids", name}).out);
  std::vector<int> pids;
  for (int pid; listed >> pid;) pids.push_back(pid);
  return pids;
}

}  // namespace

std::string NetworkNamespacesUnavailable() {
  if (geteuid() != 0) return "making network namespaces needs root";
  std::string ip = InstalledProgram("ip");
  if (ip.empty()) return "ip (iproute2) is not installed";
  // The process id keeps test programs running at the same time from colliding on the name.
  std::string probe = "orv-probe-" + std::to_string(getpid());
  // Being root is not enough in some containers, so making a namespace is tried for real.
  ProcessResult made = RunProcess({ip, "netns", "add", probe});
  if (made.status != 0) return "ip netns does not work here: " + made.err;
  RunProcess({ip, "netns", "delete", probe});
  return {};
}

HostNetwork::HostNetwork(const std::string& tag, const std::vector<std::string>& hosts,
                         bool hosts_reach_each_other)
    : ip_(InstalledProgram("ip")),
      tag_(tag),
      hosts_(hosts),
      hosts_reach_each_other_(hosts_reach_each_other) {}

HostNetwork::~HostNetwork() {
  for (const std::string& name : made_) {
    // A process left behind would keep its namespace, and the links in it, alive past the delete.
    for (int pid : ProcessesIn(ip_, name)) kill(pid, SIGKILL);
    RunProcess({ip_, "netns", "delete", name});
  }
}

std::string HostNetwork::Build() {
  const std::string hub = Namespace(kHub);
  // The server address sits on the hub's loopback, not on a link, so one address serves every
  // host.
  std::vector<std::vector<std::string>> commands = {
      {"netns", "add", hub},
      {"-n", hub, "link", "set", "lo", "up"},
      {"-n", hub, "address", "add", std::string(kServerAddress) + "/32", "dev", "lo"}};
  // A new namespace forwards nothing until told.
  if (hosts_reach_each_other_) {
    commands.push_back({"netns", "exec", hub, "sysctl", "-qw", "net.ipv4.ip_forward=1"});
  }
  // A bare address makes a route to that single address; the /16 covers the server and every
  // host's link.
  const std::string reached = hosts_reach_each_other_ ? "10.213.0.0/16" : kServerAddress;
  for (size_t k = 1; k <= hosts_.size(); ++k) {
    const std::string host = Namespace(hosts_[k - 1]);
    const std::string hub_end = "link" + std::to_string(k);
    const std::string subnet = "10.213." + std::to_string(k) + ".";
    commands.insert(commands.end(),
                    {{"netns", "add", host},
                     {"-n", host, "link", "set", "lo", "up"},
                     {"link", "add", "uplink", "netns", host, "type", "veth", "peer", "name",
                      hub_end, "netns", hub},
                     {"-n", host, "address", "add", subnet + "2/30", "dev", "uplink"},
                     {"-n", host, "link", "set", "uplink", "up"},
                     {"-n", host, "route", "add", reached, "via", subnet + "1"},
                     {"-n", hub, "address", "add", subnet + "1/30", "dev", hub_end},
                     {"-n", hub, "link", "set", hub_end, "up"}});
  }
  for (const std::vector<std::string>& arguments : commands) {
    std::vector<std::string> argv = {ip_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessResult r = RunProcess(argv);
    if (r.status != 0) {
      std::string command;
      for (const std::string& word : argv) command += word + " ";
      return command + "failed: " + r.err;
    }
    // Only "netns add" creates something to delete; the links vanish with their namespaces.
    if (arguments[0] == "netns" && arguments[1] == "add") made_.push_back(arguments[2]);
  }
  return {};
}

std::vector<std::string> HostNetwork::Launcher(const std::string& host) const {
  return {ip_, "netns", "exec", Namespace(host)};
}

// Must match the addresses Build assigns: the second host gets 10.213.2.2. An unknown name, or the
// hub, gives an empty string.
std::string HostNetwork::Address(const std::string& host) const {
  for (size_t k = 1; k <= hosts_.size(); ++k) {
    if (hosts_[k - 1] == host) return "10.213." + std::to_string(k) + ".2";
  }
  return {};
}

std::vector<int> HostNetwork::Processes(const std::string& host) const {
  return ProcessesIn(ip_, Namespace(host));
}

std::string HostNetwork::Namespace(const std::string& host) const {
  return "orv-" + tag_ + "-" + host;
}

}  // namespace testing_support
