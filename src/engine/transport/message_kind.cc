#include "engine/transport/message_kind.h"

namespace engine {

std::string WireName(MessageKind kind) {
  for (const MessageKindName& named : kMessageKindNames) {
    if (named.kind == kind) return std::string(named.wire_name);
  }
  return {};
}

std::optional<MessageKind> KindOfWireName(std::string_view name) {
  for (const MessageKindName& named : kMessageKindNames) {
    if (named.wire_name == name) return named.kind;
  }
  return std::nullopt;
}

}  // namespace engine
