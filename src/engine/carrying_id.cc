/*
 * Keeps one record, a fingerprint line followed by an id, and hands that id out again while the
 * entry's fingerprint matches.
 */
#include "engine/carrying_id.h"

#include "engine/checksum.h"
#include "platform/random_id.h"

namespace engine {
namespace {

std::string Fingerprint(const std::string& entry) {
  return std::to_string(entry.size()) + " " + ChecksumText(entry);
}

}  // namespace

std::string CarryingId::For(const std::string& entry) {
  std::string fingerprint = Fingerprint(entry);
  if (os_.IsFile(path_)) {
    std::string record = os_.ReadAll(path_);
    size_t newline = record.find('\n');
    // A record with another fingerprint, without a line end or with nothing after it gives way to
    // a new id.
    if (newline != std::string::npos && record.substr(0, newline) == fingerprint &&
        record.size() > newline + 1) {
      return record.substr(newline + 1);
    }
  }
  std::string id = platform::RandomId();
  os_.ReplaceFile(path_, fingerprint + "\n" + id);
  return id;
}

void CarryingId::Forget() {
  if (os_.IsFile(path_)) os_.Remove(path_);
}

}  // namespace engine
