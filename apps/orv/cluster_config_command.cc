#include "cluster_config_command.h"

#include <iostream>

#include "arguments.h"
#include "base/text.h"
#include "engine/transport/nats_names.h"
#include "engine/transport/nats_server_config.h"
#include "platform/free_ports.h"
#include "platform/password_hash.h"
#include "platform/prefix.h"
#include "platform/private_files.h"
#include "platform/random_id.h"

namespace orv_tool {
namespace {

// A server checks a node's hash on every connect, so the cost stays low: the password is 128
// random bits, which no number of rounds would make any harder to guess. Many nodes connecting at
// once pay it each; --bcrypt-cost lowers it further (bcrypt's least is 4).
constexpr int kBcryptCost = 10;
constexpr int kLeastBcryptCost = 4;
constexpr int kMostBcryptCost = 31;

struct Request {
  std::string folder;
  std::string cluster;
  int servers = 0;
  std::vector<std::string> nodes;
  std::string host = "127.0.0.1";
  int port_base = 0;  // none: the ports the kernel finds free
  int bcrypt_cost = kBcryptCost;
  engine::NatsLimits limits;
};

std::string LastComponent(const std::string& path) {
  std::string trimmed = path.substr(0, path.find_last_not_of('/') + 1);
  return trimmed.substr(trimmed.find_last_of('/') + 1);
}

Request Parse(const std::vector<std::string>& args) {
  const std::string usage = ClusterConfigUsage();
  Request request;
  for (size_t i = 0; i < args.size(); ++i) {
    bool has_value = i + 1 < args.size();
    if (args[i] == "--servers" && has_value) {
      request.servers = ParseWholeNumber(args[++i], "a number of servers", usage);
    } else if (args[i] == "--nodes" && has_value) {
      request.nodes = text::Split(args[++i], ',');
    } else if (args[i] == "--host" && has_value) {
      request.host = args[++i];
    } else if (args[i] == "--port-base" && has_value) {
      request.port_base = ParseWholeNumber(args[++i], "a port", usage);
    } else if (args[i] == "--name" && has_value) {
      request.cluster = args[++i];
    } else if (args[i] == "--stream-bytes" && has_value) {
      request.limits.stream_bytes = ParseWholeNumber(args[++i], "a number of bytes", usage);
    } else if (args[i] == "--pair-messages" && has_value) {
      request.limits.pair_messages = ParseWholeNumber(args[++i], "a number of messages", usage);
    } else if (args[i] == "--message-bytes" && has_value) {
      request.limits.message_bytes = ParseWholeNumber(args[++i], "a number of bytes", usage);
    } else if (args[i] == "--bcrypt-cost" && has_value) {
      request.bcrypt_cost = ParseWholeNumber(args[++i], "a cost", usage);
    } else if (request.folder.empty() && !args[i].starts_with("--")) {
      request.folder = platform::AbsoluteHostPath(args[i]);
    } else {
      throw UsageError("unexpected argument '" + args[i] + "'", usage);
    }
  }
  if (request.folder.empty() || request.servers < 1 || request.nodes.empty()) {
    throw UsageError("cluster-config needs a folder, --servers (1 or more) and --nodes", usage);
  }
  if (request.cluster.empty()) request.cluster = LastComponent(request.folder);
  if (!engine::nats_names::ValidToken(request.cluster)) {
    throw UsageError("a cluster name holds only letters, digits, '-' and '_' (give --name)", usage);
  }
  for (const std::string& node : request.nodes) {
    if (!engine::nats_names::ValidToken(node)) {
      throw UsageError("a node name holds only letters, digits, '-' and '_'", usage);
    }
  }
  if (request.limits.stream_bytes < 1 || request.limits.pair_messages < 1 ||
      request.limits.message_bytes < 64 * 1024) {
    throw UsageError(
        "a limit is at least 1 (--message-bytes at least 65536: a chunk of a file "
        "must fit)",
        usage);
  }
  if (request.bcrypt_cost < kLeastBcryptCost || request.bcrypt_cost > kMostBcryptCost) {
    throw UsageError("--bcrypt-cost lies between " + std::to_string(kLeastBcryptCost) + " and " +
                         std::to_string(kMostBcryptCost),
                     usage);
  }
  if (request.port_base < 0 || request.port_base + 2 * request.servers > 65536) {
    throw UsageError("the ports from --port-base on do not fit", usage);
  }
  return request;
}

engine::NatsClusterPlan Plan(const Request& request) {
  engine::NatsClusterPlan plan;
  plan.cluster = request.cluster;
  plan.limits = request.limits;
  plan.store_root = request.folder + "/store";
  plan.route_password = platform::RandomId();
  std::vector<int> ports;
  if (request.port_base == 0) {
    ports = platform::FreeTcpPorts(request.host, 2 * request.servers);
  } else {
    for (int i = 0; i < 2 * request.servers; ++i) ports.push_back(request.port_base + i);
  }
  for (int k = 0; k < request.servers; ++k) {
    plan.servers.push_back({request.host, ports[2 * k], ports[2 * k + 1]});
  }
  auto account = [&](const std::string& user) {
    std::string password = platform::RandomId();
    return engine::NatsNodeAccount{user, password,
                                   platform::BcryptHash(password, request.bcrypt_cost)};
  };
  for (const std::string& node : request.nodes) plan.nodes.push_back(account(node));
  plan.admin = account(engine::nats_names::AdminUser());
  return plan;
}

std::string PasswordFile(const Request& request, const std::string& node) {
  return request.folder + "/" + node + ".password";
}

std::string AdminPasswordFile(const Request& request) { return request.folder + "/admin.password"; }

std::string Readme(const Request& request, const engine::NatsClusterPlan& plan) {
  std::string out =
      "The message servers of the cluster " + plan.cluster + ". Start each one on its host:\n\n";
  for (size_t k = 1; k <= plan.servers.size(); ++k) {
    out += "  nats-server -c " + request.folder + "/server" + std::to_string(k) + ".conf\n";
  }
  out +=
      "\nOnce they run, make the cluster's stream and buckets, as the administrator (its\n"
      "password is admin.password, which stays here):\n\n  orv cluster-setup " +
      request.folder + "\n";
  out += "\nThen make each computer a node (the password file stays on its host, mode 0600):\n\n";
  for (const engine::NatsNodeAccount& account : plan.nodes) {
    out += "  orv --prefix PREFIX init --node " + account.node + " --nats " + ClientUrls(plan) +
           " --cluster-name " + plan.cluster + " --user " + account.node + " --password-file " +
           PasswordFile(request, account.node) + "\n";
  }
  return out + "\nand run orv --prefix PREFIX engine on it.\n";
}

}  // namespace

std::string ClusterConfigUsage() {
  return "usage: orv cluster-config DIR --servers N --nodes NODE,NODE,... [--host ADDRESS]\n"
         "                          [--port-base PORT] [--name CLUSTER] [--stream-bytes N]\n"
         "                          [--pair-messages N] [--message-bytes N] [--bcrypt-cost N]";
}

int RunClusterConfig(const std::vector<std::string>& args) {
  Request request = Parse(args);
  engine::NatsClusterPlan plan = Plan(request);
  platform::MakePrivateFolder(request.folder);
  for (size_t k = 0; k < plan.servers.size(); ++k) {
    platform::WriteNewFile(request.folder + "/server" + std::to_string(k + 1) + ".conf",
                           engine::ServerConfig(plan, k));
  }
  for (const engine::NatsNodeAccount& account : plan.nodes) {
    platform::WriteNewFile(PasswordFile(request, account.node), account.password + "\n");
  }
  platform::WriteNewFile(AdminPasswordFile(request), plan.admin.password + "\n");
  platform::WriteNewFile(request.folder + "/" + kSetupFactsFile, engine::SetupFacts(plan));
  platform::WriteNewFile(request.folder + "/README.txt", Readme(request, plan));
  std::cout << "wrote the configuration of " << plan.servers.size() << " server(s) for "
            << plan.nodes.size() << " node(s) into " << request.folder << "; see README.txt\n";
  return 0;
}

}  // namespace orv_tool
