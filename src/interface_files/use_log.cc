#include "interface_files/use_log.h"

#include "databank/log_record.h"
#include "interface_files/interface_paths.h"

namespace interface_files {

void AppendLine(Files& files, std::string_view path, std::string_view line) {
  std::string resolved = ResolveInterfacePath(files, path);
  std::string bytes(line);
  bytes += "\r\n";
  platform::File file = files.os.OpenAppend(resolved);
  files.os.Append(file, bytes);
  files.os.Close(file);
}

void WriteLog(Files& files, std::string_view log_name, std::string_view message) {
  std::string path(log_name);
  if (path.find(':') == std::string::npos) path = files.os.ProgramFolder() + "\\" + path;
  if (path.find('.') == std::string::npos) path += ".log";
  try {
    AppendLine(files, path, databank::FormatLogRecord(files.os.Now(), message));
  } catch (const platform::FileError&) {
    // A log that cannot be written loses the record, never the operation that made it.
  }
}

void ResetLogFile(Files& files, std::string_view log_file, bool keep_previous) {
  std::string log = files.os.ProgramFolder() + "\\" + std::string(log_file);
  std::string previous = log + ".x";
  try {
    if (keep_previous) {
      if (files.os.IsFile(previous)) files.os.Remove(previous);
      if (files.os.IsFile(log)) files.os.Rename(log, previous);
    } else if (files.os.IsFile(log)) {
      files.os.Remove(log);
    }
  } catch (const platform::FileError&) {
    // New records then go on after the old ones.
  }
}

void ResetUseLog(Files& files, bool keep_previous) {
  ResetLogFile(files, "CFP_use.log", keep_previous);
  files.CfpLogging = true;
}

}  // namespace interface_files
