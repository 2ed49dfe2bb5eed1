#include "engine/transport/message_format.h"

namespace engine {
namespace {

constexpr const char* kMagic = "ORV-SPOOL 1";

}  // namespace

bool ValidNodeName(const std::string& node) {
  if (node.empty() || node.size() > 64) return false;
  for (char c : node) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  // Both names pass the character test but would mean the current or parent folder when used as a
  // folder name.
  return node != "." && node != "..";
}

std::string FormatHead(const SpoolMessage& message) {
  std::string bytes =
      std::string(kMagic) + "\nKind: " + WireName(message.kind) + "\nFrom: " + message.from + "\n";
  for (const auto& [name, value] : message.headers) bytes += name + ": " + value + "\n";
  return bytes + "\n";
}

std::string FormatMessage(const SpoolMessage& message) {
  std::string bytes = FormatHead(message);
  bytes.reserve(bytes.size() + message.body.size());
  bytes += message.body;
  return bytes;
}

std::optional<SpoolMessage> ParseMessage(std::string bytes, std::string& problem) {
  auto refuse = [&](std::string why) {
    problem = std::move(why);
    return std::optional<SpoolMessage>();
  };
  size_t end = bytes.find("\n\n");
  if (end == std::string::npos || bytes.rfind(kMagic, 0) != 0) return refuse("malformed");
  SpoolMessage message;
  std::string kind;
  size_t pos = bytes.find('\n') + 1;
  while (pos < end + 1) {
    size_t line_end = bytes.find('\n', pos);
    std::string line = bytes.substr(pos, line_end - pos);
    size_t colon = line.find(": ");
    if (colon == std::string::npos) return refuse("malformed");
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 2);
    if (name == "Kind") {
      kind = value;
    } else if (name == "From") {
      message.from = value;
    } else {
      message.headers[name] = value;
    }
    pos = line_end + 1;
  }
  if (kind.empty() || !ValidNodeName(message.from)) return refuse("malformed");
  std::optional<MessageKind> known = KindOfWireName(kind);
  if (!known) return refuse("unknown kind [" + kind.substr(0, 40) + "]");
  message.kind = *known;
  bytes.erase(0, end + 2);
  message.body = std::move(bytes);
  return message;
}

}  // namespace engine
