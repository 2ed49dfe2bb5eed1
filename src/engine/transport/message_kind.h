// The kinds of message that engines send one another, and the one table of the names they go by
// on the wire: the "Kind" line of every message (message_format.h), whichever transport carries
// it, which other nodes' engines read. The names never change; a message whose kind is none of
// these is refused where a transport reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class MessageKind { kText, kPost, kFetch, kChunk, kRefused, kAnswer, kStore, kDelete, kList };

struct MessageKindName {
  MessageKind kind;
  std::string_view wire_name;
};

inline constexpr MessageKindName kMessageKindNames[] = {
    // A text for an application or a service of the receiving node, carried from the sender's
    // post office; routed by its address (delivery.h).
    {MessageKind::kText, "text"},
    // A search's answer, filed into the searching node's data variables (search_service.h).
    {MessageKind::kPost, "post"},
    // Asks the serving node for the chunks of a file's window from an offset (file_chunks.h).
    {MessageKind::kFetch, "fetch"},
    // A piece of a file at its offset, with the whole file's size; the one that ends what the
    // serving node sends also carries the checksum of all of it.
    {MessageKind::kChunk, "chunk"},
    // Ends a transfer with the reason: a fetch the serving node does not serve, or an upload
    // cancelled at its sender.
    {MessageKind::kRefused, "refused"},
    // How a transfer went ("done", "failed: ..."), with a listing's names for a listing.
    {MessageKind::kAnswer, "answer"},
    // Asks the node to take an upload into its shared folder, which it pulls as a download
    // (remote_files.h).
    {MessageKind::kStore, "store"},
    // Asks the node to delete a file in its shared folder.
    {MessageKind::kDelete, "delete"},
    // Asks the node for the names in a folder in its shared folder.
    {MessageKind::kList, "list"},
};

std::string WireName(MessageKind kind);
// Nothing for a name of no kind.
std::optional<MessageKind> KindOfWireName(std::string_view name);

}  // namespace engine
