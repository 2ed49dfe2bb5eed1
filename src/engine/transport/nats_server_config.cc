#include "engine/transport/nats_server_config.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "base/text.h"
#include "engine/transport/nats_names.h"

namespace engine {
namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string List(const std::vector<std::string>& items, const std::string& indent) {
  std::string out = "[\n";
  for (const std::string& item : items) out += indent + "  " + Quoted(item) + "\n";
  return out + indent + "]";
}

std::string User(const NatsNodeAccount& account, const std::vector<std::string>& publish,
                 const std::vector<std::string>& subscribe) {
  return "    {\n      user: " + Quoted(account.node) +
         "\n      password: " + Quoted(account.password_hash) +
         "\n      permissions: {\n        publish: { allow: " + List(publish, "        ") +
         " }\n        subscribe: { allow: " + List(subscribe, "        ") + " }\n      }\n    }\n";
}

std::string Users(const NatsClusterPlan& plan) {
  std::string out = "authorization {\n  users: [\n";
  // The administrator speaks only to JetStream's API, and hears its answers on the default
  // inbox, which no node may read.
  out += User(plan.admin, {"$JS.API.>"}, {"_INBOX.>"});
  for (const NatsNodeAccount& account : plan.nodes) {
    out +=
        User(account, PublishAllowed(plan.cluster, account.node), SubscribeAllowed(account.node));
  }
  return out + "  ]\n}\n";
}

int64_t FactNumber(const std::string& text, const std::string& key) {
  size_t used = 0;
  int64_t n = 0;
  try {
    n = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || n <= 0) {
    throw std::invalid_argument(key + " is not a positive number: " + text);
  }
  return n;
}

// `verify` asks the other end for a certificate of the same authority too: routes, which are
// servers on both ends. Nodes prove who they are by their passwords.
std::string TlsBlock(const NatsServerTls& tls, bool verify, const std::string& indent) {
  std::string out = indent + "tls {\n";
  out += indent + "  cert_file: " + Quoted(tls.cert) + "\n";
  out += indent + "  key_file: " + Quoted(tls.key) + "\n";
  out += indent + "  ca_file: " + Quoted(tls.ca) + "\n";
  if (verify) out += indent + "  verify: true\n";
  // The default half second is short for a host that is busy checking passwords.
  out += indent + "  timeout: 5\n";
  return out + indent + "}\n";
}

std::string Cluster(const NatsClusterPlan& plan, size_t index) {
  const NatsServerAddress& own = plan.servers[index];
  std::string out =
      "cluster {\n  name: " + Quoted("orv_" + plan.cluster) +
      "\n  listen: " + Quoted(own.host + ":" + std::to_string(own.cluster_port)) +
      "\n  authorization {\n    user: \"route\"\n    password: " + Quoted(plan.route_password) +
      "\n  }\n";
  if (plan.tls.on()) out += TlsBlock(plan.tls, true, "  ");
  out += "  routes: [\n";
  for (size_t other = 0; other < plan.servers.size(); ++other) {
    if (other == index) continue;
    const NatsServerAddress& to = plan.servers[other];
    out += "    " +
           Quoted("nats-route://route:" + plan.route_password + "@" + to.host + ":" +
                  std::to_string(to.cluster_port)) +
           "\n";
  }
  return out + "  ]\n}\n";
}

}  // namespace

std::vector<std::string> PublishAllowed(const std::string& cluster, const std::string& node) {
  namespace n = nats_names;
  const std::string api = "$JS.API.";
  const std::string inbox = n::Inbox(cluster, node);
  const std::string consumer = n::Consumer(node);
  // What a node may ask of JetStream: to send as itself (to a name that is no node's, a message
  // finds no stream and is not kept), to look at the streams (how many of its messages wait in
  // another node's, so as not to run into its quota there), to look at its own consumer, to fetch
  // from that consumer and settle what it fetched, and to read the buckets and write its own key
  // in them.
  // No consumer may be made, changed or removed, nor any stream or bucket: those are the
  // administrator's. A consumer's configuration, which no permission can look into, may name any
  // subject to push its messages to; a node that could make one could have the servers publish
  // where it may not.
  std::vector<std::string> allowed = {
      n::Subject(cluster, "*", node),
      api + "INFO",
      api + "STREAM.INFO.*",
      api + "CONSUMER.INFO." + inbox + "." + consumer,
      api + "CONSUMER.MSG.NEXT." + inbox + "." + consumer,
      "$JS.ACK." + inbox + "." + consumer + ".>",
  };
  for (const std::string& bucket : {n::JoinedBucket(cluster), n::AliveBucket(cluster)}) {
    const std::string kv_stream = "KV_" + bucket;
    for (const std::string& subject :
         {api + "STREAM.MSG.GET." + kv_stream, api + "DIRECT.GET." + kv_stream + ".>",
          "$KV." + bucket + "." + node}) {
      allowed.push_back(subject);
    }
  }
  return allowed;
}

std::vector<std::string> SubscribeAllowed(const std::string& node) {
  return {nats_names::ReplyPrefix(node) + ".>"};
}

std::string ServerConfig(const NatsClusterPlan& plan, size_t index) {
  const NatsServerAddress& own = plan.servers[index];
  std::string name = "server" + std::to_string(index + 1);
  // The servers refuse a message larger than the cluster's largest at once, before it is read
  // whole.
  std::string out = "server_name: " + Quoted(plan.cluster + "_" + name) +
                    "\nlisten: " + Quoted(own.host + ":" + std::to_string(own.client_port)) +
                    "\nmax_payload: " + std::to_string(plan.limits.message_bytes) +
                    "\njetstream {\n  store_dir: " + Quoted(plan.store_root + "/" + name) + "\n}\n";
  if (plan.tls.on()) out += TlsBlock(plan.tls, false, "");
  // A lone server runs JetStream by itself; a cluster block would wait for routes forever.
  if (plan.servers.size() > 1) out += Cluster(plan, index);
  return out + Users(plan);
}

int Replicas(size_t servers) { return static_cast<int>(std::min<size_t>(3, servers)); }

std::string SetupFacts(const NatsClusterPlan& plan) {
  std::vector<std::string> nodes;
  for (const NatsNodeAccount& account : plan.nodes) nodes.push_back(account.node);
  return "cluster=" + plan.cluster + "\nservers=" + ClientUrls(plan) +
         "\nnodes=" + text::Join(nodes, ",") +
         "\nstream bytes=" + std::to_string(plan.limits.stream_bytes) +
         "\npair messages=" + std::to_string(plan.limits.pair_messages) +
         "\nmessage bytes=" + std::to_string(plan.limits.message_bytes) + "\n" +
         (plan.tls.on() ? "tls authority=" + plan.tls.ca + "\n" : "");
}

SetupPlan ParseSetupFacts(const std::string& text) {
  SetupPlan plan;
  bool has[6] = {};
  for (const std::string& line : text::Split(text, '\n')) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (key == "cluster") {
      plan.cluster = value;
      has[0] = nats_names::ValidToken(value);
    } else if (key == "servers") {
      plan.servers = text::Split(value, ',');
      has[1] = !value.empty();
    } else if (key == "nodes") {
      plan.nodes = text::Split(value, ',');
      has[5] = !value.empty() &&
               std::all_of(plan.nodes.begin(), plan.nodes.end(), nats_names::ValidToken);
    } else if (key == "stream bytes") {
      plan.limits.stream_bytes = FactNumber(value, key);
      has[2] = true;
    } else if (key == "pair messages") {
      plan.limits.pair_messages = FactNumber(value, key);
      has[3] = true;
    } else if (key == "message bytes") {
      plan.limits.message_bytes =
          static_cast<int32_t>(std::min<int64_t>(FactNumber(value, key), INT32_MAX));
      has[4] = true;
    } else if (key == "tls authority") {
      plan.tls_ca = value;
    }
  }
  const char* names[] = {"cluster",       "servers",       "stream bytes",
                         "pair messages", "message bytes", "nodes"};
  for (int i = 0; i < 6; ++i) {
    if (!has[i]) throw std::invalid_argument(std::string("no valid ") + names[i]);
  }
  return plan;
}

std::string ClientUrls(const NatsClusterPlan& plan) {
  std::string urls;
  for (const NatsServerAddress& server : plan.servers) {
    if (!urls.empty()) urls += ",";
    urls += "nats://" + server.host + ":" + std::to_string(server.client_port);
  }
  return urls;
}

}  // namespace engine
