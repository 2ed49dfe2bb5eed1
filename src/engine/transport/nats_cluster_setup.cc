#include "engine/transport/nats_cluster_setup.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>
#include <utility>

#include "engine/transport/nats_names.h"
#include "engine/transport/nats_status.h"

namespace engine {
namespace {

// How long the stream remembers a message id to drop a repeated publish.
constexpr int64_t kDuplicatesNs = 120LL * 1000 * 1000 * 1000;

std::string Number(int64_t n) { return std::to_string(n); }

std::string Limit(const char* what, int64_t found, int64_t wanted, bool exact) {
  if (found <= 0) return std::string(what) + " is unlimited";
  if (exact && found != wanted)
    return std::string(what) + " is " + Number(found) + ", not " + Number(wanted);
  return {};
}

constexpr int64_t kRequestWaitMs = 5000;
constexpr int64_t kPauseMs = 250;

// The first field in which the configuration found differs from the shape, in words ("retention
// is not work queue"); empty when none does. Without `exact_limits` a limit need only be set: a
// node does not know the limits its administrator chose, only that there must be some.
std::string Difference(const StoreShape& shape, const jsStreamConfig& c, bool exact_limits) {
  if (c.SubjectsLen != 1 || shape.subject != c.Subjects[0]) {
    return "its subjects are not only " + shape.subject;
  }
  jsRetentionPolicy retention = shape.bucket ? js_LimitsPolicy : js_WorkQueuePolicy;
  if (c.Retention != retention) {
    return std::string("retention is not ") + (shape.bucket ? "limits" : "work queue");
  }
  if (c.Storage != js_FileStorage) return "storage is not on file";
  // How many copies the servers keep is the administrator's choice, as the limits are: a node
  // connected to some of the servers cannot tell how many there are.
  if (exact_limits && c.Replicas != shape.replicas) {
    return "it has " + Number(c.Replicas) + " replicas, not " + Number(shape.replicas);
  }
  if (c.RePublish != nullptr) return "it republishes its messages";
  if (c.Mirror != nullptr) return "it mirrors another stream";
  if (c.SourcesLen > 0) return "it takes messages from other streams";
  if (c.Sealed) return "it is sealed";
  if (c.NoAck) return "it does not acknowledge publishes";
  if (c.MaxAge != shape.max_age_ns) {
    return shape.max_age_ns == 0 ? "its messages expire"
                                 : "its entries live " + Number(c.MaxAge / 1000000) + " ms, not " +
                                       Number(shape.max_age_ns / 1000000);
  }
  // A bucket's history is part of what it is; the stream's quota is a limit of the
  // administrator's.
  if (shape.bucket && c.MaxMsgsPerSubject != shape.per_subject) {
    return "it keeps " + Number(c.MaxMsgsPerSubject) + " values of a key, not " +
           Number(shape.per_subject);
  }
  for (std::string limit :
       {Limit("its size", c.MaxBytes, shape.max_bytes, exact_limits),
        Limit("its largest message", c.MaxMsgSize, shape.max_message, exact_limits),
        Limit("the messages waiting on one subject", c.MaxMsgsPerSubject, shape.per_subject,
              exact_limits)}) {
    if (!limit.empty()) return limit;
  }
  if (c.Discard != js_DiscardNew) return "a full store drops old messages instead of new ones";
  if (!shape.bucket && !c.DiscardNewPerSubject) {
    return "a full quota of one sender drops old messages instead of new ones";
  }
  return {};
}

// The configuration that makes the store; it points into `shape` and `subjects`.
jsStreamConfig ConfigOf(const StoreShape& shape, const char** subjects) {
  jsStreamConfig config;
  jsStreamConfig_Init(&config);
  subjects[0] = shape.subject.c_str();
  config.Name = shape.name.c_str();
  config.Subjects = subjects;
  config.SubjectsLen = 1;
  // A message leaves the stream once its destination acknowledged it; a bucket keeps values.
  config.Retention = shape.bucket ? js_LimitsPolicy : js_WorkQueuePolicy;
  config.Storage = js_FileStorage;
  config.Replicas = shape.replicas;
  config.MaxBytes = shape.max_bytes;
  config.MaxMsgSize = shape.max_message;
  config.MaxMsgsPerSubject = shape.per_subject;
  config.MaxAge = shape.max_age_ns;
  config.Discard = js_DiscardNew;
  config.DiscardNewPerSubject = !shape.bucket;
  config.Duplicates =
      shape.max_age_ns > 0 ? std::min(kDuplicatesNs, shape.max_age_ns) : kDuplicatesNs;
  if (shape.bucket) {
    // As the client library makes a bucket: a new value may replace the old, which is read
    // straight from the store.
    config.AllowRollup = true;
    config.DenyDelete = true;
    config.AllowDirect = true;
  }
  return config;
}

std::string ConsumerDifference(const ConsumerShape& shape, const jsConsumerConfig& c) {
  if (c.DeliverSubject != nullptr && *c.DeliverSubject != '\0') {
    return std::string("it pushes its messages to ") + c.DeliverSubject;
  }
  if (c.Durable == nullptr || shape.name != c.Durable) return "it is not durable";
  if (c.FilterSubject == nullptr || shape.filter != c.FilterSubject) {
    return "it does not take only " + shape.filter;
  }
  if (c.DeliverPolicy != js_DeliverAll) return "it does not hand out every message";
  if (c.AckPolicy != js_AckExplicit) return "its messages are not acknowledged one by one";
  if (c.AckWait != shape.ack_wait_ns) {
    return "it hands a message out again after " + Number(c.AckWait / 1000000) + " ms, not " +
           Number(shape.ack_wait_ns / 1000000);
  }
  if (c.MaxAckPending != shape.max_ack_pending) {
    return "it hands out " + Number(c.MaxAckPending) + " messages unsettled, not " +
           Number(shape.max_ack_pending);
  }
  return {};
}

jsConsumerConfig ConsumerConfigOf(const ConsumerShape& shape) {
  jsConsumerConfig config;
  jsConsumerConfig_Init(&config);
  config.Durable = shape.name.c_str();
  config.FilterSubject = shape.filter.c_str();
  config.DeliverPolicy = js_DeliverAll;
  config.AckPolicy = js_AckExplicit;
  config.AckWait = shape.ack_wait_ns;
  config.MaxAckPending = shape.max_ack_pending;
  return config;
}

[[noreturn]] void Fail(natsStatus status, const std::string& what) {
  throw std::system_error(EIO, std::generic_category(),
                          "message server: " + what + ": " + StatusText(status));
}

std::string Kind(const StoreShape& shape) {
  return (shape.bucket ? "the bucket " : "the stream ") + shape.name;
}

std::string Summary(const StoreShape& shape) {
  std::string out = shape.subject + ", " + std::to_string(shape.replicas) +
                    " replica(s), at most " + std::to_string(shape.max_bytes) +
                    " bytes, messages of at most " + std::to_string(shape.max_message) + " bytes";
  if (shape.bucket) {
    return out + (shape.max_age_ns > 0
                      ? ", entries live " + std::to_string(shape.max_age_ns / 1000000) + " ms"
                      : ", entries kept");
  }
  return out + ", " + std::to_string(shape.per_subject) + " messages waiting from one sender";
}

// One store made or set right; gives its line, or the status that may pass.
natsStatus SetUpStore(jsCtx* js, const StoreShape& shape, std::string& line) {
  const char* subjects[1];
  jsStreamConfig config = ConfigOf(shape, subjects);
  jsStreamInfo* info = nullptr;
  jsErrCode code = static_cast<jsErrCode>(0);
  natsStatus status = js_GetStreamInfo(&info, js, shape.name.c_str(), nullptr, &code);
  if (status == NATS_NOT_FOUND) {
    status = js_AddStream(nullptr, js, &config, nullptr, nullptr);
    line = "made " + Kind(shape) + ": " + Summary(shape);
    return status;
  }
  if (status != NATS_OK) return status;
  std::string difference = Difference(shape, *info->Config, true);
  jsStreamInfo_Destroy(info);
  if (difference.empty()) {
    line = Kind(shape) + " is right: " + Summary(shape);
    return NATS_OK;
  }
  status = js_UpdateStream(nullptr, js, &config, nullptr, nullptr);
  if (status == NATS_OK) {
    line = "set right " + Kind(shape) + ", where " + difference + ": " + Summary(shape);
    return status;
  }
  if (PassingStatus(status)) return status;
  // What cannot change in place (its retention, its storage) is made anew: the messages it held
  // were waiting on a store that no node could trust.
  status = js_DeleteStream(js, shape.name.c_str(), nullptr, nullptr);
  if (status == NATS_OK) status = js_AddStream(nullptr, js, &config, nullptr, nullptr);
  line = "made " + Kind(shape) + " anew, where " + difference + ": " + Summary(shape);
  return status;
}

// A node's consumer made, or made anew when it differs: the messages it held unsettled stay in
// the stream and are handed out again by the new one.
natsStatus SetUpConsumer(jsCtx* js, const ConsumerShape& shape, std::string& line) {
  jsConsumerConfig config = ConsumerConfigOf(shape);
  std::string what = "the consumer " + shape.name + " of " + shape.stream;
  std::string summary = ": pulled, " + shape.filter + ", " + std::to_string(shape.max_ack_pending) +
                        " messages unsettled at most";
  jsConsumerInfo* info = nullptr;
  natsStatus status =
      js_GetConsumerInfo(&info, js, shape.stream.c_str(), shape.name.c_str(), nullptr, nullptr);
  std::string difference;
  if (status == NATS_OK) {
    difference = ConsumerDifference(shape, *info->Config);
    jsConsumerInfo_Destroy(info);
    if (difference.empty()) {
      line = what + " is right" + summary;
      return NATS_OK;
    }
    status = js_DeleteConsumer(js, shape.stream.c_str(), shape.name.c_str(), nullptr, nullptr);
    if (status != NATS_OK) return status;
  } else if (status != NATS_NOT_FOUND) {
    return status;
  }
  status = js_AddConsumer(nullptr, js, shape.stream.c_str(), &config, nullptr, nullptr);
  line = difference.empty() ? "made " + what + summary
                            : "made " + what + " anew, where " + difference + summary;
  return status;
}

// The one stream of every node's messages that an earlier version made holds the subjects of the
// nodes' streams, which cannot be made beside it. What waited in it is told, and goes.
natsStatus RemoveEarlierStream(jsCtx* js, const std::string& cluster,
                               std::vector<std::string>& report) {
  std::string name = nats_names::EarlierStream(cluster);
  jsStreamInfo* info = nullptr;
  natsStatus status = js_GetStreamInfo(&info, js, name.c_str(), nullptr, nullptr);
  if (status == NATS_NOT_FOUND) return NATS_OK;
  if (status != NATS_OK) return status;
  uint64_t waiting = info->State.Msgs;
  jsStreamInfo_Destroy(info);
  status = js_DeleteStream(js, name.c_str(), nullptr, nullptr);
  if (status == NATS_OK) {
    report.push_back("removed the stream " + name + " of an earlier version, with " +
                     std::to_string(waiting) + " message(s) waiting in it");
  }
  return status;
}

}  // namespace

std::vector<std::string> SetUpCluster(const SetupPlan& plan, const std::string& admin_password,
                                      int64_t patience_ms) {
  natsOptions* options = nullptr;
  natsConnection* connection = nullptr;
  jsCtx* js = nullptr;
  std::vector<std::string> report;
  auto release = [&] {
    jsCtx_Destroy(js);
    natsConnection_Destroy(connection);
    natsOptions_Destroy(options);
  };
  std::vector<const char*> servers;
  for (const std::string& server : plan.servers) servers.push_back(server.c_str());
  std::string user = nats_names::AdminUser();
  natsStatus status = natsOptions_Create(&options);
  if (status == NATS_OK) {
    status = natsOptions_SetServers(options, servers.data(), static_cast<int>(servers.size()));
  }
  if (status == NATS_OK)
    status = natsOptions_SetUserInfo(options, user.c_str(), admin_password.c_str());
  if (status == NATS_OK && !plan.tls_ca.empty()) {
    status = natsOptions_SetSecure(options, true);
    if (status == NATS_OK)
      status = natsOptions_LoadCATrustedCertificates(options, plan.tls_ca.c_str());
  }
  if (status == NATS_OK) status = natsOptions_SetMaxReconnect(options, -1);
  int64_t deadline = nats_Now() + patience_ms;
  while (status == NATS_OK || PassingStatus(status)) {
    status = natsConnection_Connect(&connection, options);
    if (status == NATS_OK || !PassingStatus(status) || nats_Now() > deadline) break;
    nats_Sleep(kPauseMs);
  }
  jsOptions js_options;
  jsOptions_Init(&js_options);
  js_options.Wait = kRequestWaitMs;
  if (status == NATS_OK) status = natsConnection_JetStream(&js, connection, &js_options);
  if (status != NATS_OK) {
    release();
    Fail(status, "connect as " + user);
  }
  int replicas = Replicas(plan.servers.size());
  // Servers that were just started may still be joining each other and choosing leaders, and
  // say so in many ways ("no suitable peers for placement", "temporarily unavailable"): each
  // step is asked again until the patience runs out.
  auto step = [&](const std::string& what, const std::function<natsStatus(std::string&)>& run) {
    std::string line;
    while ((status = run(line)) != NATS_OK && nats_Now() < deadline) nats_Sleep(kPauseMs);
    if (status != NATS_OK) {
      release();
      Fail(status, "set up " + what);
    }
    if (!line.empty()) report.push_back(line);
  };
  step("remove the stream of an earlier version",
       [&](std::string&) { return RemoveEarlierStream(js, plan.cluster, report); });
  std::vector<StoreShape> stores = BucketShapes(plan.cluster, replicas);
  for (const std::string& node : plan.nodes) {
    stores.push_back(InboxShape(plan.cluster, node, replicas, plan.limits));
  }
  for (const StoreShape& shape : stores) {
    step(Kind(shape), [&](std::string& line) { return SetUpStore(js, shape, line); });
  }
  for (const std::string& node : plan.nodes) {
    ConsumerShape consumer = InboxConsumer(plan.cluster, node, plan.limits);
    step("the consumer " + consumer.name,
         [&](std::string& line) { return SetUpConsumer(js, consumer, line); });
  }
  release();
  return report;
}

natsStatus CheckNodeStores(jsCtx* js, const std::string& cluster, const std::string& node,
                           int replicas, NatsLimits& limits) {
  std::vector<StoreShape> stores = {InboxShape(cluster, node, replicas, NatsLimits{})};
  for (StoreShape& bucket : BucketShapes(cluster, replicas)) stores.push_back(std::move(bucket));
  for (const StoreShape& shape : stores) {
    jsStreamInfo* info = nullptr;
    natsStatus status = js_GetStreamInfo(&info, js, shape.name.c_str(), nullptr, nullptr);
    if (status == NATS_NOT_FOUND) {
      throw ClusterNotSetUp(Kind(shape) +
                            " is missing: the administrator makes it with orv cluster-setup");
    }
    if (status != NATS_OK) return status;
    std::string difference = Difference(shape, *info->Config, false);
    if (!shape.bucket) {
      limits = {info->Config->MaxBytes, info->Config->MaxMsgsPerSubject, info->Config->MaxMsgSize};
    }
    jsStreamInfo_Destroy(info);
    if (!difference.empty()) {
      throw ClusterNotSetUp(Kind(shape) + " is not as orv cluster-setup makes it: " + difference +
                            "; nothing is sent or received through it");
    }
  }
  ConsumerShape consumer = InboxConsumer(cluster, node, limits);
  jsConsumerInfo* info = nullptr;
  natsStatus status = js_GetConsumerInfo(&info, js, consumer.stream.c_str(), consumer.name.c_str(),
                                         nullptr, nullptr);
  if (status == NATS_NOT_FOUND) {
    throw ClusterNotSetUp("the consumer " + consumer.name + " of " + consumer.stream +
                          " is missing: the administrator makes it with orv cluster-setup");
  }
  if (status != NATS_OK) return status;
  std::string difference = ConsumerDifference(consumer, *info->Config);
  jsConsumerInfo_Destroy(info);
  if (!difference.empty()) {
    throw ClusterNotSetUp("the consumer " + consumer.name + " of " + consumer.stream +
                          " is not as orv cluster-setup makes it: " + difference +
                          "; nothing is received through it");
  }
  return NATS_OK;
}

}  // namespace engine
