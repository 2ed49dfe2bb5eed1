/*
 * Builds the configuration text of one message server out of a cluster plan, and the address list
 * that clients connect with. The server's own block comes first, then a cluster block when the
 * plan has several servers, then the accounts with their permissions. The permission lists hold
 * each node to its own consumer, its own keys and its own reply subjects, so they must change
 * together with the subjects the transport uses. Nothing is written to disk here; the functions
 * return text.
 */
#include "engine/nats_server_config.h"

#include "engine/nats_names.h"

namespace engine {
namespace {

// Escapes the quote and the backslash, which would otherwise end or alter the string: a"b becomes
// "a\"b".
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Items stand one to a line without commas, since the server's configuration format takes a line
// end as a separator. The indent is that of the closing bracket; items go two spaces deeper.
std::string List(const std::vector<std::string>& items, const std::string& indent) {
  std::string out = "[\n";
  for (const std::string& item : items) out += indent + "  " + Quoted(item) + "\n";
  return out + indent + "]";
}

// The accounts depend on the plan alone and not on a server's index, so a node can log in at
// whichever server it reaches.
std::string Users(const NatsClusterPlan& plan) {
  std::string out = "authorization {\n  users: [\n";
  for (const NatsNodeAccount& account : plan.nodes) {
    out += "    {\n      user: " + Quoted(account.node) +
           "\n      password: " + Quoted(account.password_hash) +
           "\n      permissions: {\n        publish: { allow: " +
           List(PublishAllowed(plan.cluster, account.node), "        ") +
           " }\n        subscribe: { allow: " + List(SubscribeAllowed(account.node), "        ") +
           " }\n      }\n    }\n";
  }
  return out + "  ]\n}\n";
}

// The same route password is both demanded from incoming routes and presented on outgoing ones, so
// the servers must be configured from plans that agree on it.
std::string Cluster(const NatsClusterPlan& plan, size_t index) {
  const NatsServerAddress& own = plan.servers[index];
  std::string out =
      "cluster {\n  name: " + Quoted("orv_" + plan.cluster) +
      "\n  listen: " + Quoted(own.host + ":" + std::to_string(own.cluster_port)) +
      "\n  authorization {\n    user: \"route\"\n    password: " + Quoted(plan.route_password) +
      "\n  }\n  routes: [\n";
  for (size_t other = 0; other < plan.servers.size(); ++other) {
    // A server needs no route to itself: of three servers, index 1 lists those at 0 and 2.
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
  const std::string stream = n::Stream(cluster);
  std::vector<std::string> allowed = {
      n::Subject(cluster, "*", node),
      api + "INFO",
      // Watching a bucket finds its stream by subject; the names of the streams are no secret.
      api + "STREAM.NAMES",
      api + "STREAM.INFO." + stream,
      api + "STREAM.CREATE." + stream,
      api + "CONSUMER.INFO." + stream + "." + n::Consumer(node),
      // The filter is part of the subject, so a node cannot make its consumer read another's.
      api + "CONSUMER.CREATE." + stream + "." + n::Consumer(node) + "." +
          n::InboxFilter(cluster, node),
      api + "CONSUMER.MSG.NEXT." + stream + "." + n::Consumer(node),
      "$JS.ACK." + stream + "." + n::Consumer(node) + ".>",
  };
  // Both buckets get the same rights: a node may read and list the whole bucket, but the one key
  // it may write is its own name. CONSUMER.CREATE appears twice because ".>" matches one or more
  // further tokens and so does not cover the bare subject.
  for (const std::string& bucket : {n::JoinedBucket(cluster), n::AliveBucket(cluster)}) {
    const std::string kv_stream = "KV_" + bucket;
    for (const std::string& subject :
         {api + "STREAM.INFO." + kv_stream, api + "STREAM.CREATE." + kv_stream,
          api + "STREAM.MSG.GET." + kv_stream, api + "DIRECT.GET." + kv_stream + ".>",
          // Listing the keys reads the bucket through a short-lived consumer of its own.
          api + "CONSUMER.CREATE." + kv_stream, api + "CONSUMER.CREATE." + kv_stream + ".>",
          api + "CONSUMER.DELETE." + kv_stream + ".>", "$JS.FC." + kv_stream + ".>",
          "$KV." + bucket + "." + node}) {
      allowed.push_back(subject);
    }
  }
  return allowed;
}

// Replies and consumer deliveries must arrive below this prefix, so a client that keeps the
// library's default inbox prefix would get no answers.
std::vector<std::string> SubscribeAllowed(const std::string& node) {
  return {nats_names::ReplyPrefix(node) + ".>"};
}

// The index counts from 0 and must lie within the plan's servers, as it is not checked. Names
// count from 1: index 0 of cluster "c" becomes "c_server1" and stores under "server1" in the store
// root, so servers sharing a root keep apart.
std::string ServerConfig(const NatsClusterPlan& plan, size_t index) {
  const NatsServerAddress& own = plan.servers[index];
  std::string name = "server" + std::to_string(index + 1);
  std::string out = "server_name: " + Quoted(plan.cluster + "_" + name) +
                    "\nlisten: " + Quoted(own.host + ":" + std::to_string(own.client_port)) +
                    "\njetstream {\n  store_dir: " + Quoted(plan.store_root + "/" + name) + "\n}\n";
  // A lone server runs JetStream by itself; a cluster block would wait for routes forever.
  if (plan.servers.size() > 1) out += Cluster(plan, index);
  return out + Users(plan);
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
