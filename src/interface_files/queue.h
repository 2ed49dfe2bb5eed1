// Queue files (protocol CFP): the road between this program and the rest of the installation.
// A queue is a file of entries, oldest first; each entry is a header line starting with "---"
// and the lines of its text. Writers append whole entries; the reader takes the top entry and
// removes it by moving the file to a swap file and copying the rest back.
#pragma once

#include <string>
#include <string_view>

#include "interface_files/files.h"

namespace interface_files {

inline constexpr std::string_view kEntryHeader = "--- Entry by CFP Default on ";

// Appends one entry holding the text. A text line that starts with "---" gets a blank in front,
// so that no text can pose as the start of another entry (with a forged sender).
void WriteEntry(Files& files, std::string_view queue, std::string_view text);
// The bytes of the entry that WriteEntry would append now, header and text; empty for a blank
// text. AppendEntry appends them as they are, for a writer that must know them beforehand.
std::string FormatEntry(Files& files, std::string_view text);
void AppendEntry(Files& files, std::string_view queue, const std::string& entry);
// While a file of this name beside a queue exists, whoever takes the queue's top entry appends
// the entry to it: a writer killed just after its append can then tell whether the entry that is
// gone from the queue was its own (the engine's inbox deliveries).
inline constexpr std::string_view kTakenEntriesSuffix = ".delivering";
// The text of the top entry, every line ended by CR LF; empty for an empty queue. A top entry
// without any text that another entry follows is taken out of the queue, so it cannot block it.
std::string ReadTopEntry(Files& files, std::string_view queue);
// Removes the top entry. Throws platform::FileError when the queue cannot be moved aside; the
// queue is then unchanged.
void DeleteTopEntry(Files& files, std::string_view queue);
std::string MakeSwapName(Files& files, std::string_view queue);

}  // namespace interface_files
