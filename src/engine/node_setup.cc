/*
 * Prepares a computer's folders, databank entries and launcher scripts, and joins it to the spool
 * when one is named. The steps build on each other: folders come before the files in them, and the
 * Pathbook keys before the STATUS and system information databanks, whose paths are read back from
 * it. Paths and settings that may have been changed are filled in only where empty, while the node
 * name, launchers, host facts and spool key are written anew on each run. Choosing the program
 * names is a separate step that fills the setup the launchers are made from.
 */
#include "engine/node_setup.h"

#include "databank/entries.h"
#include "databank/flags.h"
#include "databank/paths.h"
#include "engine/engine.h"
#include "engine/transport/spool.h"
#include "platform/host_facts.h"
#include "platform/program_search.h"
#include "sharing/shared_files.h"

namespace engine {
namespace {

// An entry that exists but is empty counts as missing and is filled too.
void SetIfMissing(node::Computer& pc, const std::string& databank, const std::string& key,
                  const std::string& value) {
  if (databank::Query(pc.db, databank, key).empty()) databank::Set(pc.db, databank, key, value);
}

// A launcher is a small script at the registered program path that starts the host program.
void WriteLauncher(node::Computer& pc, const std::string& path, const std::string& command) {
  // The command goes into the script as it stands, so callers must quote its parts for the shell.
  // With exec the program takes over the shell's process, leaving no shell waiting between it and
  // whoever started it.
  pc.os.ReplaceFile(path, "#!/bin/sh\nexec " + command + "\n");
  pc.os.MarkExecutable(path);
}

// Within single quotes the shell leaves everything alone but the single quote itself, which has to
// close the text, be escaped and open it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

void ChooseProgramsBeside(NodeSetup& setup, const std::string& orv_binary,
                          const std::string& path_variable) {
  // Keeps the trailing slash: "/opt/bin/orv" gives "/opt/bin/". Without a slash, npos + 1 wraps to
  // 0 and the folder is empty, leaving bare program names.
  std::string folder = orv_binary.substr(0, orv_binary.find_last_of('/') + 1);
  setup.orv_binary = platform::NameForLauncher(orv_binary, path_variable);
  setup.nimbo_binary = platform::NameForLauncher(folder + "nimbo", path_variable);
  setup.kestrix_binary = platform::NameForLauncher(folder + "kestrix", path_variable);
}

void SetUpNode(node::Computer& pc, const NodeSetup& setup) {
  platform::Os& os = pc.os;
  // The databank store would take the program folder as the temporary directory of a computer
  // without one, and store it; a node of a cluster gets C:\TEMP instead.
  if (pc.db.TempDir.empty()) {
    pc.db.TempDir = "C:\\TEMP";
    pc.db.RunPath = os.ProgramFolder();
  }
  for (const char* folder :
       {"C:\\TEMP", "C:\\ORV\\Nimbo", "C:\\ORV\\Engine", "C:\\ORV\\Ruzidi", "C:\\ORV\\KSX",
        "C:\\ORV\\Orv", "C:\\ORV\\Cluster\\Nodes", "C:\\ORV\\ZELK"}) {
    os.CreateFolders(folder);
  }
  const std::string pathbook(databank::kPathbook);
  SetIfMissing(pc, pathbook, "Temporary path", "C:\\TEMP");
  SetIfMissing(pc, pathbook, "STATUS", "C:\\ORV\\STATUS");
  SetIfMissing(pc, pathbook, "ORVC PO Input", "C:\\ORV\\Engine\\PO input.POF");
  SetIfMissing(pc, pathbook, "ORVC Cluster Nodes", "C:\\ORV\\Cluster\\Nodes");
  SetIfMissing(pc, pathbook, "ORVC Data variables", "C:\\ORV\\Cluster\\Data variables.dat");
  SetIfMissing(pc, pathbook, "ORVC Transfers", "C:\\ORV\\Engine\\Transfers.dat");
  SetIfMissing(pc, pathbook, "ORVC User messages", "C:\\ORV\\Engine\\User messages.dat");
  SetIfMissing(pc, pathbook, "ZELK_COMM", "C:\\ORV\\ZELK");
  SetIfMissing(pc, pathbook, "System Information", "C:\\ORV\\System information.dat");
  SetIfMissing(pc, pathbook, "Nimbo interface", "C:\\ORV\\Nimbo\\Nimbo.interface.POF");
  SetIfMissing(pc, pathbook, "Nimbo file data", sharing::kDefaultFileDataDatabank);

  // Read back rather than assumed, because an existing Pathbook entry may place STATUS elsewhere
  // than the default above.
  std::string status = databank::Query(pc.db, pathbook, "STATUS");
  // Overwritten, unlike its neighbours, so that setting up again under another name renames the
  // node.
  databank::Set(pc.db, status, "Local ID", setup.node);
  SetIfMissing(pc, status, "Pulse", "1000");

  // The launchers carry the host path of this prefix, so a prefix that is moved needs this setup
  // again before they find it.
  std::string prefix = os.prefix().root();
  WriteLauncher(pc, "C:\\ORV\\Nimbo\\Nimbo.EXE",
                Quoted(setup.nimbo_binary) + " --headless --serve --prefix " + Quoted(prefix));
  WriteLauncher(pc, "C:\\ORV\\Ruzidi\\Ruzidi.EXE",
                Quoted(setup.orv_binary) + " --prefix " + Quoted(prefix) + " repair");
  WriteLauncher(pc, "C:\\ORV\\Engine\\Engine.EXE",
                Quoted(setup.orv_binary) + " --prefix " + Quoted(prefix) + " engine");
  // Kestrix is started for a user who asked for it: its window, not the headless commands.
  WriteLauncher(pc, "C:\\ORV\\KSX\\KSX.EXE",
                Quoted(setup.kestrix_binary) + " --prefix " + Quoted(prefix));
  // Installed, not running: so the window can start them, and the repair runs when needed.
  for (const char* app : {"Nimbo", "Ruzidi", kEngineApplication, "KSX"}) {
    std::string name(app);
    // For "Nimbo" this gives the key "Nimbo path" and the value C:\ORV\Nimbo\Nimbo.EXE. The
    // pattern must keep matching the launcher paths written above, or the registered program would
    // not be found.
    SetIfMissing(pc, status, name + " path", "C:\\ORV\\" + name + "\\" + name + ".EXE");
    SetIfMissing(pc, status, name + " running", "No");
  }

  std::string information = databank::Query(pc.db, pathbook, "System Information");
  // A snapshot: the free disk space stays as it was at this run until the setup runs again. Sizes
  // are cut down to whole units of 1024 * 1024 bytes, so 1610612735 bytes show as 1535 MB.
  platform::HostFacts facts = platform::ReadHostFacts(prefix);
  databank::EnsureDatabank(pc.db, information);
  databank::Set(pc.db, information, "Host name", facts.host_name);
  databank::Set(pc.db, information, "Operating system", facts.operating_system);
  databank::Set(pc.db, information, "Processors", std::to_string(facts.processors));
  databank::Set(pc.db, information, "Memory",
                std::to_string(facts.memory_bytes / (1024 * 1024)) + " MB");
  databank::Set(pc.db, information, "Disk space",
                std::to_string(facts.disk_free_bytes / (1024 * 1024)) + " MB free of " +
                    std::to_string(facts.disk_total_bytes / (1024 * 1024)) + " MB");

  if (setup.spool_host.empty()) {
    // Writes over the path of an earlier spool, so a node that changes to message servers does not
    // keep it.
    databank::Set(pc.db, pathbook, "ORVC Spool", "");
    return;
  }
  // This may throw, and by then the steps above are done; running the setup again with a usable
  // folder repeats them harmlessly and goes on to join.
  std::string spool = SpoolFolder(os, setup.spool_host);
  databank::Set(pc.db, pathbook, "ORVC Spool", spool);
  Spool(os, spool, setup.node).Join();
}

// A relative host path is made absolute first. A folder that has no virtual path in this computer
// is refused with FileError, since the key stores a virtual path.
std::string SpoolFolder(platform::Os& os, const std::string& spool_host) {
  std::optional<std::string> spool = os.VirtualPathOf(platform::AbsoluteHostPath(spool_host));
  if (!spool) throw platform::FileError(ENOENT, "use the spool folder", spool_host);
  return *spool;
}

}  // namespace engine
