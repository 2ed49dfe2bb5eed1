#include "databank/io_log.h"

#include "databank/log_record.h"
#include "platform/log_files.h"

namespace databank {
namespace {

std::string LogPath(Store& db, std::string_view suffix) {
  return db.os.ProgramFolder() + "\\Database_IO.log" + std::string(suffix);
}

}  // namespace

void StartDatabaseIOLog(Store& db, bool keepPrevious) {
  std::string log = LogPath(db, "");
  if (keepPrevious) {
    std::string previous = LogPath(db, ".x");
    if (db.os.IsFile(previous)) db.os.Remove(previous);
    if (db.os.IsFile(log)) db.os.Rename(log, previous);
  } else if (db.os.IsFile(log)) {
    db.os.Remove(log);
  }
  db.IOLogOn = true;
}

void LogDatabaseIO(Store& db, std::string_view message) {
  LogDatabaseIO(db, std::initializer_list<std::string_view>{message});
}

void LogDatabaseIO(Store& db, std::initializer_list<std::string_view> messages) {
  std::string records;
  for (std::string_view message : messages) {
    records += FormatLogRecord(db.os.Now(), message);
    records += "\r\n";
  }
  db.os.logs().Append(LogPath(db, ""), records);
}

}  // namespace databank
