// The "SET SOURCE = <address>" line that heads a text carrying its sender's address.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "interface_files/files.h"

namespace interface_files {

// This node's Local ID, asked for only when a text has no address of its own: reading it is a
// read of the STATUS registry, which the IO log records.
using LocalId = std::function<std::string()>;

// "SET SOURCE = " + source + CR LF + body; an empty or "0.0.0.0" source becomes this node's
// Local ID. Empty when the body is blank: nothing is to be sent.
std::string AddSourceHeader(const LocalId& local_id, std::string_view source,
                            std::string_view body);
// Splits a received text into sender and message, and keeps it as the last split message. A
// text without the header comes from this node.
SourcedText SplitSourceHeader(Files& files, const LocalId& local_id, std::string_view text);
// Drops one CR LF at the front, then one at the end, then the blanks around the text.
std::string TrimEntryText(std::string_view text);

}  // namespace interface_files
