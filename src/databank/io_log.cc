/*
 * Stamps messages and appends them to the log next to the program. The single-message form wraps
 * its text in a list, so one loop builds all records, each ended by CR LF, before a single append;
 * neither form tests IOLogOn.
 */
#include "databank/io_log.h"

#include "databank/log_record.h"
#include "platform/log_files.h"

namespace databank {
namespace {

std::string LogPath(Store& db) { return db.os.ProgramFolder() + "\\Database_IO.log"; }

}  // namespace

void StartDatabaseIOLog(Store& db, bool keepPrevious) {
  db.os.logs().Restart(LogPath(db), keepPrevious);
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
  db.os.logs().Append(LogPath(db), records);
}

}  // namespace databank
