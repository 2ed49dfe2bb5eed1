/*
 * Turns databank names into paths and finds the two folders they depend on. Resolving a name while
 * TempDir is still empty runs the setup first, and that setup queries a databank itself.
 * InitInProgress keeps a resolve made during the setup from starting it again.
 */
#include "databank/paths.h"

#include "databank/entries.h"
#include "databank/io_log.h"

namespace databank {

std::string ResolvePath(Store& db, std::string_view name) {
  if (!db.CachesOff && name == db.LastName) return db.LastPath;
  if (db.TempDir.empty() && !db.InitInProgress) InitDatabankAccess(db);
  std::string path;
  if (!db.RunPath.empty() && name.find(':') == std::string_view::npos) {
    path = db.RunPath + "\\" + std::string(name);
  } else {
    path = name;
  }
  // With RunPath empty, \a.txt becomes TempDir followed by \a.txt.
  if (!path.empty() && path[0] == '\\') path = db.TempDir + path;
  if (!db.CachesOff) {
    db.LastName = name;
    db.LastPath = path;
  }
  return path;
}

std::string FindTemporaryDirectory(Store& db) {
  std::string dir = Query(db, kPathbook, "Temporary path");
  if (!dir.empty()) return dir;
  for (const char* variable : {"ORV", "TEMP", "TMP"}) {
    dir = db.os.EnvironmentVariable(variable);
    if (!dir.empty()) break;
  }
  if (dir.empty()) dir = db.os.ProgramFolder();
  Set(db, kPathbook, "Temporary path", dir);
  return dir;
}

void InitDatabankAccess(Store& db) {
  db.InitInProgress = true;
  // The destructor also runs when the lookup throws, so a later ResolvePath can try the setup
  // again.
  struct ClearFlag {
    Store& db;
    ~ClearFlag() { db.InitInProgress = false; }
  } clear_flag{db};
  db.TempDir = FindTemporaryDirectory(db);
  db.RunPath = db.os.ProgramFolder();
  if (db.IOLogOn) {
    LogDatabaseIO(db, {"Innitialized databank access with tempdir [" + db.TempDir + "], runpath [" +
                           db.RunPath + "]",
                       "   "});
  }
}

}  // namespace databank
