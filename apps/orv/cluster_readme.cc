#include "cluster_readme.h"

#include "engine/transport/servers_plan.h"

namespace orv_tool {
namespace {

std::string ServerSteps(const ClusterFolder& folder, const engine::NatsClusterPlan& plan,
                        size_t index) {
  const engine::NatsServerAddress& server = plan.servers[index];
  std::string name = engine::ServerName(index);
  std::string config = folder.path + "/" + name + ".conf";
  std::string files = config;
  if (plan.tls.on()) files += " " + plan.tls.cert + " " + plan.tls.key + " " + plan.tls.ca;
  // `install` sets the owner and the mode as it copies, where cp would leave the copy the
  // copier's.
  std::string owner = folder.server_user.empty() ? "" : " -o " + folder.server_user;
  return "  " + name + " on " + server.host + " (nodes connect to port " +
         std::to_string(server.client_port) + ", the other servers to port " +
         std::to_string(server.cluster_port) + "):\n    copy to the same paths on " + server.host +
         ", keeping owners and modes (rsync -a): " + files + "\n    install -d -m 0700" + owner +
         " " + plan.store_root + "/" + name + "\n    install -D -m 0600" + owner + " " + config +
         " " + kUnitConfigFolder + "/" + name + ".conf\n    systemctl enable --now orv-nats@" +
         name + "\n  or, without the unit:  nats-server -c " + config + "\n\n";
}

}  // namespace

// Joins the name in unchecked, so it must be fit for a file name; cluster-config has put the node
// names through ValidToken before it calls this.
std::string PasswordFile(const ClusterFolder& folder, const std::string& user) {
  return folder.path + "/" + user + ".password";
}

std::string ClusterReadme(const ClusterFolder& folder, const engine::NatsClusterPlan& plan) {
  std::string out = "The message servers of the cluster " + plan.cluster +
                    ". On each server's host, put in place what its "
                    "configuration\nnames, at the same paths (nothing to copy on this host), and "
                    "start it; the orv-nats@ unit\nreads its configuration from " +
                    kUnitConfigFolder + "/<name>.conf.\n\n";
  for (size_t k = 0; k < plan.servers.size(); ++k) out += ServerSteps(folder, plan, k);
  out +=
      "A configuration holds the servers' route password and the hashes of the node "
      "passwords: it stays\nreadable by the servers' user alone.\n";
  out +=
      "\nOnce they run, make the cluster's stream and buckets, as the administrator (its\n"
      "password is admin.password, which stays here):\n\n  orv cluster-setup " +
      folder.path + "\n";
  std::string tls_note =
      plan.tls.on() ? " with the TLS\nauthority " + plan.tls.ca + " beside it, at that path," : "";
  out += "\nThen make each computer a node: its password file goes to its host" + tls_note +
         "\nmode 0600, owned by the user who runs its engine:\n\n";
  std::string tls_option = plan.tls.on() ? " --tls-ca " + plan.tls.ca : "";
  // The administrator is kept in plan.admin, not in plan.nodes, and so gets no init line.
  for (const engine::NatsNodeAccount& account : plan.nodes) {
    out += "  orv --prefix PREFIX init --node " + account.node + " --nats " + ClientUrls(plan) +
           " --cluster-name " + plan.cluster + " --user " + account.node + " --password-file " +
           PasswordFile(folder, account.node) + tls_option + "\n";
  }
  return out +
         "\nand on each run orv --prefix PREFIX engine (or its orv-engine@ unit) to start it.\n";
}

}  // namespace orv_tool
