#include "cluster_config_command.h"

#include <iostream>
#include <optional>
#include <vector>

#include "arguments.h"
#include "base/text.h"
#include "cluster_readme.h"
#include "engine/transport/nats_names.h"
#include "engine/transport/nats_server_config.h"
#include "engine/transport/servers_plan.h"
#include "platform/file_owners.h"
#include "platform/prefix.h"
#include "platform/private_files.h"

namespace orv_tool {
namespace {

// bcrypt's bounds.
constexpr int kLeastBcryptCost = 4;
constexpr int kMostBcryptCost = 31;
// What one sender may leave waiting for one node: a node's engine holds three such quotas in its
// memory at most, besides others' messages.
constexpr int64_t kMostPairMessages = 10000;
constexpr int64_t kMostQuotaBytes = int64_t{256} << 20;
// A certificate, a key or an authority is a few kilobytes; a chain of them a few more.
constexpr int64_t kMostTlsFileBytes = 1 << 20;

// The TLS files as the administrator names them.
struct TlsFile {
  const char* option;
  std::string engine::NatsServerTls::*field;
};
constexpr TlsFile kTlsFiles[] = {{"--tls-cert", &engine::NatsServerTls::cert},
                                 {"--tls-key", &engine::NatsServerTls::key},
                                 {"--tls-ca", &engine::NatsServerTls::ca}};

struct Request : engine::ServersRequest {
  std::string host;           // every server's, or one a server in hosts
  engine::NatsServerTls tls;  // the files given
};

std::string LastComponent(const std::string& path) {
  std::string trimmed = path.substr(0, path.find_last_not_of('/') + 1);
  return trimmed.substr(trimmed.find_last_of('/') + 1);
}

const TlsFile* TlsOption(const std::string& option) {
  for (const TlsFile& file : kTlsFiles) {
    if (option == file.option) return &file;
  }
  return nullptr;
}

// A host name or an IPv4 address: what goes into the configurations, the URLs and the README's
// command lines as it is.
bool ValidHost(const std::string& host) {
  return !host.empty() && host.find_first_not_of(
                              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
                              std::string::npos;
}

void CheckHosts(Request& request, const std::string& usage) {
  if (!request.host.empty() && !request.hosts.empty()) {
    throw UsageError("give --host (all servers on one host) or --hosts (one a server), not both",
                     usage);
  }
  if (!request.hosts.empty() && request.hosts.size() != static_cast<size_t>(request.servers)) {
    throw UsageError("--hosts names " + std::to_string(request.hosts.size()) + " host(s) for " +
                         std::to_string(request.servers) + " server(s): give one a server",
                     usage);
  }
  request.one_host = request.hosts.empty();
  if (request.one_host) {
    request.hosts.assign(request.servers, request.host.empty() ? "127.0.0.1" : request.host);
  }
  for (const std::string& host : request.hosts) {
    if (!ValidHost(host)) {
      throw UsageError("'" + host + "' is no host name or IPv4 address", usage);
    }
  }
}

void CheckTls(Request& request, const std::string& usage) {
  int given = 0;
  for (const TlsFile& file : kTlsFiles) given += !(request.tls.*file.field).empty();
  if (given == 0) return;
  if (given != 3) {
    throw UsageError("TLS needs --tls-cert, --tls-key and --tls-ca together", usage);
  }
  // Read now, so that a wrong one leaves no folder behind. The administrator's own files may well
  // be links (to the newest of renewed certificates, say).
  engine::NatsServerTls& contents = request.tls_contents.emplace();
  for (const TlsFile& file : kTlsFiles) {
    const std::string& path = request.tls.*file.field;
    std::optional<std::string> resolved = platform::ResolvedHostPath(path);
    if (!resolved) throw UsageError(std::string(file.option) + ": no file " + path, usage);
    platform::CappedRead read = platform::ReadRegularFile(*resolved, kMostTlsFileBytes);
    if (!read.bytes) {
      throw UsageError(std::string(file.option) + ": " + path + " " + read.problem, usage);
    }
    contents.*file.field = *read.bytes;
  }
}

// The limits hold together: a file's chunk fits in a message, and one sender's full quota is a
// small part of a node's stream and of what its engine holds.
void CheckLimits(const engine::NatsLimits& limits, const std::string& usage) {
  if (limits.message_bytes < engine::kLeastMessageBytes) {
    throw UsageError("--message-bytes is at least " + std::to_string(engine::kLeastMessageBytes) +
                         ": a chunk of a file with its headers must fit",
                     usage);
  }
  if (limits.pair_messages < 1 || limits.pair_messages > kMostPairMessages) {
    throw UsageError("--pair-messages lies between 1 and " + std::to_string(kMostPairMessages),
                     usage);
  }
  if (engine::QuotaBytes(limits) > kMostQuotaBytes) {
    throw UsageError("--pair-messages times --message-bytes is at most " +
                         std::to_string(kMostQuotaBytes) +
                         ": a node's engine may hold a few senders' full quotas",
                     usage);
  }
  int64_t least_stream = engine::kQuotasInAStream * engine::QuotaBytes(limits);
  if (limits.stream_bytes < least_stream) {
    throw UsageError("--stream-bytes is at least " + std::to_string(least_stream) + " (" +
                         std::to_string(engine::kQuotasInAStream) +
                         " times --pair-messages times --message-bytes), so that one sender "
                         "fills only a part of a node's stream",
                     usage);
  }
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
    } else if (args[i] == "--hosts" && has_value) {
      request.hosts = text::Split(args[++i], ',');
    } else if (args[i] == "--server-user" && has_value) {
      std::string name = args[++i];
      request.server_user = platform::FindHostUser(name);
      if (!request.server_user) throw UsageError("this host has no user '" + name + "'", usage);
    } else if (const TlsFile* file = TlsOption(args[i]); file && has_value) {
      request.tls.*file->field = args[++i];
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
  CheckLimits(request.limits, usage);
  if (request.bcrypt_cost < kLeastBcryptCost || request.bcrypt_cost > kMostBcryptCost) {
    throw UsageError("--bcrypt-cost lies between " + std::to_string(kLeastBcryptCost) + " and " +
                         std::to_string(kMostBcryptCost),
                     usage);
  }
  if (request.port_base < 0 || request.port_base + 2 * request.servers > 65536) {
    throw UsageError("the ports from --port-base on do not fit", usage);
  }
  CheckHosts(request, usage);
  CheckTls(request, usage);
  return request;
}

ClusterFolder Folder(const Request& request) {
  return {request.folder, request.server_user ? request.server_user->name : ""};
}

}  // namespace

std::string ClusterConfigUsage() {
  return "usage: orv cluster-config DIR --servers N --nodes NODE,NODE,...\n"
         "                          [--host ADDRESS | --hosts ADDRESS,ADDRESS,...]\n"
         "                          [--server-user USER]\n"
         "                          [--tls-cert FILE --tls-key FILE --tls-ca FILE]\n"
         "                          [--port-base PORT] [--name CLUSTER] [--stream-bytes N]\n"
         "                          [--pair-messages N] [--message-bytes N] [--bcrypt-cost N]";
}

int RunClusterConfig(const std::vector<std::string>& args) {
  Request request = Parse(args);
  engine::NatsClusterPlan plan = engine::PlanServers(request);
  ClusterFolder folder = Folder(request);
  platform::MakePrivateFolder(request.folder);
  plan.tls = engine::CopyTlsFiles(request);
  for (size_t k = 0; k < plan.servers.size(); ++k) {
    platform::WriteNewFile(request.folder + "/" + engine::ServerName(k) + ".conf",
                           engine::ServerConfig(plan, k));
  }
  for (const engine::NatsNodeAccount& account : plan.nodes) {
    platform::WriteNewFile(PasswordFile(folder, account.node), account.password + "\n");
  }
  platform::WriteNewFile(PasswordFile(folder, "admin"), plan.admin.password + "\n");
  platform::WriteNewFile(request.folder + "/" + kSetupFactsFile, engine::SetupFacts(plan));
  platform::WriteNewFile(request.folder + "/README.txt", ClusterReadme(folder, plan));
  engine::HandToTheServers(request, plan);
  std::cout << "wrote the configuration of " << plan.servers.size() << " server(s) for "
            << plan.nodes.size() << " node(s) into " << request.folder << "; see README.txt\n";
  return 0;
}

}  // namespace orv_tool
