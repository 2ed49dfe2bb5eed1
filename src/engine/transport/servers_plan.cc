/*
 * Turns a checked request into server addresses and accounts, copies the TLS files into the
 * request's folder, and hands the servers' files to their user. PlanServers leaves plan.tls unset,
 * so the result of CopyTlsFiles has to be put there before HandToTheServers reads it. The
 * configuration files must also exist by then, under the names ServerName gives.
 */
#include "engine/transport/servers_plan.h"

#include <algorithm>

#include "engine/transport/nats_names.h"
#include "platform/free_ports.h"
#include "platform/password_hash.h"
#include "platform/private_files.h"
#include "platform/random_id.h"

namespace engine {
namespace {

// The message server's own ports, which each server on a host of its own takes.
constexpr int kClientPort = 4222;
constexpr int kRoutePort = 6222;

// The names of the TLS files' copies in the folder, which the configurations name.
struct TlsCopy {
  std::string NatsServerTls::*field;
  const char* copy;
};
constexpr TlsCopy kTlsCopies[] = {{&NatsServerTls::cert, "tls-cert.pem"},
                                  {&NatsServerTls::key, "tls-key.pem"},
                                  {&NatsServerTls::ca, "tls-ca.pem"}};

}  // namespace

NatsClusterPlan PlanServers(const ServersRequest& request) {
  NatsClusterPlan plan;
  plan.cluster = request.cluster;
  plan.limits = request.limits;
  plan.store_root = request.folder + "/store";
  plan.route_password = platform::RandomId();
  // Each server takes two adjacent ports: with a base of 5000 the third gets 5004 and 5005. A base
  // of 0 gives only placeholders, which the branches below overwrite.
  for (int k = 0; k < request.servers; ++k) {
    plan.servers.push_back(
        {request.hosts[k], request.port_base + 2 * k, request.port_base + 2 * k + 1});
  }
  if (request.port_base == 0) {
    if (request.one_host) {
      // All on this host: the ports its kernel finds free.
      std::vector<int> ports = platform::FreeTcpPorts(request.hosts[0], 2 * request.servers);
      for (int k = 0; k < request.servers; ++k) {
        plan.servers[k].client_port = ports[2 * k];
        plan.servers[k].cluster_port = ports[2 * k + 1];
      }
    } else {
      // Hosts of their own: the server's usual ports, the next ones for a second server on a host.
      for (int k = 0; k < request.servers; ++k) {
        // Counts the earlier servers on the same host, leaving out k itself: hosts a, b, a give 0,
        // 0, 1, so the third server takes 4223 and 6223 and does not collide with the first.
        int before = static_cast<int>(
            std::count(request.hosts.begin(), request.hosts.begin() + k, request.hosts[k]));
        plan.servers[k].client_port = kClientPort + before;
        plan.servers[k].cluster_port = kRoutePort + before;
      }
    }
  }
  // Keeps the password beside its hash, since it cannot be recovered from the hash later.
  auto account = [&](const std::string& user) {
    std::string password = platform::RandomId();
    return NatsNodeAccount{user, password, platform::BcryptHash(password, request.bcrypt_cost)};
  };
  for (const std::string& node : request.nodes) plan.nodes.push_back(account(node));
  plan.admin = account(nats_names::AdminUser());
  return plan;
}

std::string ServerName(size_t index) { return "server" + std::to_string(index + 1); }

NatsServerTls CopyTlsFiles(const ServersRequest& request) {
  NatsServerTls copies;
  if (!request.tls_contents) return copies;
  for (const TlsCopy& file : kTlsCopies) {
    // The same member holds a path in the copies but the file's contents in the request.
    copies.*file.field = request.folder + "/" + file.copy;
    platform::WriteNewFile(copies.*file.field, *request.tls_contents.*file.field);
  }
  return copies;
}

void HandToTheServers(const ServersRequest& request, const NatsClusterPlan& plan) {
  if (!request.server_user) return;
  const platform::HostUser& user = *request.server_user;
  platform::OpenForPassage(request.folder);
  platform::MakePrivateFolder(plan.store_root);
  platform::HandOver(plan.store_root, user);
  for (size_t k = 0; k < plan.servers.size(); ++k) {
    platform::HandOver(request.folder + "/" + ServerName(k) + ".conf", user);
  }
  if (plan.tls.on()) {
    // These paths change owner as they stand, so the plan must name the folder's copies, not the
    // administrator's originals.
    for (const std::string* file : {&plan.tls.cert, &plan.tls.key, &plan.tls.ca}) {
      platform::HandOver(*file, user);
    }
  }
}

}  // namespace engine
