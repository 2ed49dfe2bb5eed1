/*
 * Keeps a node's message server settings in the databank and reads the files they name. Storing
 * and loading walk the same kFields table, so a field added there is handled both ways; the server
 * list is kept apart as one comma-joined value. HeartbeatToken does not touch the databank: its
 * value lives in a file of the computer.
 */
#include "engine/transport/nats_settings.h"

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "platform/private_files.h"
#include "platform/random_id.h"

namespace engine {
namespace {

// Each field with the key of C:\Pathbook that holds it.
struct Field {
  const char* key;
  std::string NatsSettings::*value;
};
// The keys are what stored settings are found by: after a key is renamed here, a value stored
// under the old one is no longer loaded.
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

// A password, a certificate or a credentials file is far smaller.
constexpr int64_t kMostSettingsFileBytes = 1 << 20;

}  // namespace

std::string ReadSettingsFile(const std::string& file, const std::string& what,
                             const std::string& setting) {
  platform::CappedRead read = platform::ReadRegularFile(file, kMostSettingsFileBytes);
  if (!read.bytes) {
    throw WrongSettings("cannot read the " + what + " " + file + " (" + setting +
                        "): " + read.problem);
  }
  return std::move(*read.bytes);
}

void CheckSettingsFiles(const NatsSettings& settings) {
  const struct {
    const std::string& file;
    const char* what;
    const char* setting;
  } files[] = {{settings.password_file, "password file", "--password-file"},
               {settings.creds_file, "credentials file", "--creds"},
               {settings.tls_ca, "TLS authority", "--tls-ca"},
               {settings.tls_cert, "TLS certificate", "--tls-cert"},
               {settings.tls_key, "TLS key", "--tls-key"}};
  for (const auto& [file, what, setting] : files) {
    // Read only to see that it can be: the bytes are dropped, and an empty path means the option
    // was not given.
    if (!file.empty()) ReadSettingsFile(file, what, setting);
  }
}

void StoreNatsSettings(node::Computer& pc, const NatsSettings& settings) {
  const std::string pathbook(databank::kPathbook);
  databank::Set(pc.db, pathbook, kServersKey, text::Join(settings.servers, ","));
  // Empty fields are written too, so that an option dropped since the last store does not keep its
  // old value.
  for (const Field& field : kFields) {
    databank::Set(pc.db, pathbook, field.key, settings.*field.value);
  }
}

std::optional<NatsSettings> LoadNatsSettings(node::Computer& pc) {
  const std::string pathbook(databank::kPathbook);
  std::string servers = databank::Query(pc.db, pathbook, kServersKey);
  // The server list alone decides whether there are settings; without it the other keys are not
  // even read.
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
  // The file ends in a line break that is no part of the token. One that holds nothing but line
  // breaks counts as missing, and a new token is made.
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
