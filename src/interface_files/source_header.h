// The "SET SOURCE = <address>" line that heads a text carrying its sender's address.
#pragma once

#include <string>
#include <string_view>

#include "interface_files/files.h"
#include "status/status.h"

namespace interface_files {

// "SET SOURCE = " + source + CR LF + body; an empty or "0.0.0.0" source becomes this node's
// Local ID. Empty when the body is blank: nothing is to be sent.
std::string AddSourceHeader(status::Status& status, std::string_view source, std::string_view body);
// Splits a received text into sender and message, and keeps it as the last split message. A
// text without the header comes from this node.
SourcedText SplitSourceHeader(status::Status& status, std::string_view text);
// Drops one CR LF at the front, then one at the end, then the blanks around the text.
std::string TrimEntryText(std::string_view text);

}  // namespace interface_files
