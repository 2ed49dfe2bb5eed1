// A client of the message servers that is no engine: what a hostile node, or the administrator,
// can do with their passwords alone.
#pragma once

#include <nats/nats.h>

#include <string>

#include "support/host_files.h"

namespace testing_support {

struct NatsRawClient {
  NatsRawClient(const std::string& url, const std::string& user, const std::string& password,
                const char* inbox_prefix) {
    natsOptions_Create(&options);
    natsOptions_SetURL(options, url.c_str());
    natsOptions_SetUserInfo(options, user.c_str(), password.c_str());
    if (inbox_prefix) natsOptions_SetCustomInboxPrefix(options, inbox_prefix);
    status = natsConnection_Connect(&connection, options);
    if (status == NATS_OK) status = natsConnection_JetStream(&js, connection, nullptr);
  }
  ~NatsRawClient() {
    jsCtx_Destroy(js);
    natsConnection_Destroy(connection);
    natsOptions_Destroy(options);
  }
  NatsRawClient(const NatsRawClient&) = delete;
  NatsRawClient& operator=(const NatsRawClient&) = delete;

  // Whether the servers answer a request on the subject within the time; a request the
  // permissions refuse is dropped by the server, and never answered.
  bool Answered(const std::string& subject, const std::string& body, int64_t wait_ms) {
    natsMsg* reply = nullptr;
    natsStatus asked = natsConnection_Request(&reply, connection, subject.c_str(), body.data(),
                                              static_cast<int>(body.size()), wait_ms);
    natsMsg_Destroy(reply);
    return asked == NATS_OK;
  }

  // Publishes to the stream that holds the subject, under the id; gives the status, and in
  // `refused` the stream's reason when it refused.
  natsStatus Publish(const std::string& subject, const std::string& id, const std::string& body,
                     jsErrCode* refused = nullptr) {
    jsPubOptions publish;
    jsPubOptions_Init(&publish);
    publish.MaxWait = 5000;
    publish.MsgId = id.c_str();
    return js_Publish(nullptr, js, subject.c_str(), body.data(), static_cast<int>(body.size()),
                      &publish, refused);
  }

  natsOptions* options = nullptr;
  natsConnection* connection = nullptr;
  jsCtx* js = nullptr;
  natsStatus status = NATS_ERR;
};

// A password as its file holds it, without the line's end.
inline std::string PasswordIn(const std::string& file) {
  std::string password = ReadHostFile(file);
  if (!password.empty()) password.pop_back();
  return password;
}

}  // namespace testing_support
