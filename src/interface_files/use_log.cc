#include "interface_files/use_log.h"

#include "databank/log_record.h"
#include "interface_files/interface_paths.h"
#include "platform/log_files.h"

namespace interface_files {
namespace {

// The path rule of WriteLog: a bare name lies in the program folder, and a path without any "."
// gets ".log".
std::string LogPath(Files& files, std::string_view log_name) {
  std::string path(log_name);
  if (path.find(':') == std::string::npos) path = files.os.ProgramFolder() + "\\" + path;
  if (path.find('.') == std::string::npos) path += ".log";
  return path;
}

}  // namespace

void AppendLine(Files& files, std::string_view path, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  files.os.logs().Append(ResolveInterfacePath(files, path), bytes);
}

void WriteLog(Files& files, std::string_view log_name, std::string_view message) {
  WriteLog(files, log_name, std::initializer_list<std::string_view>{message});
}

void WriteLog(Files& files, std::string_view log_name,
              std::initializer_list<std::string_view> messages) {
  std::string records;
  for (std::string_view message : messages) {
    if (!records.empty()) records += "\r\n";
    records += databank::FormatLogRecord(files.os.Now(), message);
  }
  try {
    AppendLine(files, LogPath(files, log_name), records);
  } catch (const platform::FileError&) {
    // A log that cannot be written loses the records, never the operation that made them.
  }
}

void ResetLogFile(Files& files, std::string_view log_file, bool keep_previous) {
  try {
    files.os.logs().Restart(files.os.ProgramFolder() + "\\" + std::string(log_file), keep_previous);
  } catch (const platform::FileError&) {
    // New records then go on after the old ones.
  }
}

void ResetUseLog(Files& files, bool keep_previous) {
  ResetLogFile(files, "CFP_use.log", keep_previous);
  files.CfpLogging = true;
}

}  // namespace interface_files
