#include "databank/io_log.h"

#include "databank/log_record.h"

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
  std::string record = FormatLogRecord(db.os.Now(), message);
  record += "\r\n";
  platform::File file = db.os.OpenAppend(LogPath(db, ""));
  db.os.Append(file, record);
  db.os.Close(file);
}

}  // namespace databank
