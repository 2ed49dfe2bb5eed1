// Use logs: every module but the databank store appends timestamped records to its own log in
// the program folder. A record that cannot be written is dropped; logging never changes what an
// operation does.
#pragma once

#include <initializer_list>
#include <string_view>

#include "interface_files/files.h"

namespace interface_files {

// Appends one record to the named log: a bare name lies in the program folder, and a path
// without any "." gets ".log".
void WriteLog(Files& files, std::string_view log_name, std::string_view message);
// One operation's records, written at once.
void WriteLog(Files& files, std::string_view log_name,
              std::initializer_list<std::string_view> messages);
// Appends the line and CR LF to the file at the path (resolved by the File module's rule), which
// stays open as a log between lines.
void AppendLine(Files& files, std::string_view path, std::string_view line);
// The File module's reset of CFP_use.log; turns CfpLogging on.
void ResetUseLog(Files& files, bool keep_previous);
// The reset every module's log shares: with keep_previous the log becomes "<log>.x" (an older
// ".x" is deleted first), else the log is deleted. A failure leaves both files as they were.
void ResetLogFile(Files& files, std::string_view log_file, bool keep_previous);

}  // namespace interface_files
