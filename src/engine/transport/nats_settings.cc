#include "engine/transport/nats_settings.h"

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "platform/random_id.h"

namespace engine {
namespace {

// Each field with the key of C:\Pathbook that holds it.
struct Field {
  const char* key;
  std::string NatsSettings::*value;
};
constexpr Field kFields[] = {
    {"ORVC NATS cluster", &NatsSettings::cluster},
    {"ORVC NATS user", &NatsSettings::user},
    {"ORVC NATS password file", &NatsSettings::password_file},
    {"ORVC NATS credentials file", &NatsSettings::creds_file},
    {"ORVC NATS TLS authority", &NatsSettings::tls_ca},
    {"ORVC NATS TLS certificate", &NatsSettings::tls_cert},
    {"ORVC NATS TLS key", &NatsSettings::tls_key},
};
constexpr const char* kServersKey = "ORVC NATS servers";

}  // namespace

void StoreNatsSettings(node::Computer& pc, const NatsSettings& settings) {
  const std::string pathbook(databank::kPathbook);
  databank::Set(pc.db, pathbook, kServersKey, text::Join(settings.servers, ","));
  for (const Field& field : kFields) {
    databank::Set(pc.db, pathbook, field.key, settings.*field.value);
  }
}

std::optional<NatsSettings> LoadNatsSettings(node::Computer& pc) {
  const std::string pathbook(databank::kPathbook);
  std::string servers = databank::Query(pc.db, pathbook, kServersKey);
  if (servers.empty()) return std::nullopt;
  NatsSettings settings;
  settings.servers = text::Split(servers, ',');
  for (const Field& field : kFields) {
    settings.*field.value = databank::Query(pc.db, pathbook, field.key);
  }
  return settings;
}

std::string HeartbeatToken(platform::Os& os) {
  constexpr const char* kTokenFile = "C:\\ORV\\Engine\\Heartbeat token";
  std::string token = os.IsFile(kTokenFile) ? os.ReadAll(kTokenFile) : "";
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  if (token.empty()) {
    token = platform::RandomId();
    os.CreateFolders("C:\\ORV\\Engine");
    os.ReplaceFile(kTokenFile, token + "\r\n");
  }
  return token;
}

}  // namespace engine
