/*
 * Turns an interface file name into a path, looking up the temporary directory on first need and
 * keeping the latest result for a repeated name.
 */
#include "interface_files/interface_paths.h"

#include "databank/entries.h"
#include "databank/paths.h"
#include "interface_files/use_log.h"

namespace interface_files {

std::string ResolveInterfacePath(Files& files, std::string_view name) {
  if (name == files.last_name) return files.last_path;
  // A path resolved while the search is still running must not start it again.
  if (files.temp_dir.empty() && !files.initialising) InitInterfaceAccess(files);
  std::string path(name);
  if (name.find(':') == std::string_view::npos) path = files.os.ProgramFolder() + "\\" + path;
  if (!path.empty() && path[0] == '\\') path = files.temp_dir + path;
  files.last_name = name;
  files.last_path = path;
  return path;
}

void InitInterfaceAccess(Files& files) {
  files.initialising = true;
  // Clears the flag even when the search throws, so a later call can try again.
  struct ClearFlag {
    Files& files;
    ~ClearFlag() { files.initialising = false; }
  } clear_flag{files};
  std::string dir = databank::FindTemporaryDirectory(files.db);
  files.temp_dir = dir;
  if (files.CfpLogging) {
    WriteLog(files, "CFP_use.log",
             {"Innitialized interface file access with tempdir [" + dir + "]", "   "});
  }
}

}  // namespace interface_files
