// orv: the administrator's tool for one ORV computer (a prefix). It reads and writes databanks,
// queue files and the application registry exactly as the programs of the installation do.
#include <iostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "cluster_command.h"
#include "cluster_config_command.h"
#include "databank/io_log.h"
#include "db_command.h"
#include "messaging_command.h"
#include "node/computer.h"
#include "node_command.h"
#include "platform/clock.h"
#include "platform/stop_signals.h"
#include "queue_command.h"
#include "share_command.h"
#include "shell_command.h"
#include "status_command.h"
#include "transfers_command.h"

namespace {

constexpr const char* kDescription =
    "orv - the administrator's tool of an ORV computer.\n"
    "\n"
    "An ORV computer is a prefix: a host folder laid out like a Wine prefix, whose drive links\n"
    "(dosdevices/c: -> drive_c, dosdevices/z: -> /) hold the Windows paths of the installation.\n"
    "All state of the installation lives in databanks there: text files of key=value lines, led\n"
    "by the central locator C:\\Pathbook. Programs talk through queue files of entries, and find\n"
    "each other in the STATUS registry. orv reads and writes all of them exactly as the programs\n"
    "of the installation do: caches, swap files and the IO log included.\n"
    "\n"
    "The prefix is --prefix DIR, else $ORV_PREFIX, else ~/.orv; it is created when missing.\n"
    "Relative names lie in the tool's program folder, C:\\ORV\\Orv. --io-log records every\n"
    "databank operation in C:\\ORV\\Orv\\Database_IO.log.\n"
    "\n";

std::string FullUsage() {
  return orv_tool::TableUsage("db", orv_tool::DbOperations()) +
         "\n  (or: orv db batch, one operation per line on stdin, fields separated by TAB)\n" +
         orv_tool::TableUsage("queue", orv_tool::QueueOperations()) + "\n" +
         orv_tool::TableUsage("status", orv_tool::StatusOperations()) + "\n" +
         orv_tool::TableUsage("", orv_tool::MessagingOperations()) + "\n" + orv_tool::ShellUsage() +
         "\n" + orv_tool::ShareUsage() + "\n" + orv_tool::ClusterUsage() + "\n" +
         orv_tool::ClusterConfigUsage() + "\n" + orv_tool::TransfersUsage() + "\n" +
         orv_tool::NodeUsage();
}

// The table of a grouped command (db, queue, status); nothing for another word.
const orv_tool::OperationTable* GroupTable(const std::string& command) {
  if (command == "db") return &orv_tool::DbOperations();
  if (command == "queue") return &orv_tool::QueueOperations();
  if (command == "status") return &orv_tool::StatusOperations();
  return nullptr;
}

int Run(std::vector<std::string> args) {
  orv_tool::GlobalOptions options = orv_tool::TakeGlobalOptions(args);
  if (args.empty() || args[0] == "help" || args[0] == "--help") {
    (args.empty() ? std::cerr : std::cout) << kDescription << FullUsage() << '\n';
    return args.empty() ? 2 : 0;
  }
  std::string command = args[0];
  // Only the engine and a watch run until they are stopped; every other command ends as signals
  // end programs.
  if (command != "engine" && !orv_tool::WatchesTransfers(args)) platform::ReleaseStopSignals();
  // The servers' configuration belongs to no computer, so no prefix is opened for it.
  if (command == "cluster-config")
    return orv_tool::RunClusterConfig({args.begin() + 1, args.end()});
  if (orv_tool::IsNodeCommand(command))
    return orv_tool::RunNodeCommand(command, {args.begin() + 1, args.end()}, options.prefix,
                                    std::cout);
  const orv_tool::OperationTable* group = GroupTable(command);
  bool cluster = orv_tool::IsClusterCommand(command);
  bool shell = command == "shell";
  bool transfers = command == "transfers";
  bool share = command == "share";
  if (!group && !cluster && !shell && !transfers && !share &&
      !orv_tool::MessagingOperations().contains(command)) {
    throw orv_tool::UsageError("unknown command '" + command + "'",
                               "usage: orv [--prefix DIR] [--io-log] COMMAND ...   (orv help)");
  }
  if (group) args.erase(args.begin());

  platform::Environment environment = platform::Environment::Process();
  platform::SystemClock clock;
  std::string program_folder = orv_tool::ProgramFolderOf(command);
  platform::Os os(platform::Prefix::Open(platform::Prefix::ChooseDir(options.prefix, environment)),
                  program_folder, clock, environment);
  os.CreateFolders(program_folder);
  if (cluster) {
    return orv_tool::RunClusterCommand(command, {args.begin() + 1, args.end()}, os);
  }
  node::Computer computer(os);
  // As in the running program: the write-side cache stays off.
  computer.db.WriteCachesOff = true;
  if (options.io_log) databank::StartDatabaseIOLog(computer.db, true);

  orv_tool::Context context{computer, std::cin};
  if (command == "db" && args.size() == 1 && args[0] == "batch") {
    return orv_tool::RunDbBatch(context, std::cout, std::cerr);
  }
  if (shell) return orv_tool::RunShell({args.begin() + 1, args.end()}, context, std::cout);
  if (transfers) {
    orv_tool::RunTransfers({args.begin() + 1, args.end()}, context, std::cout);
    return 0;
  }
  if (share) {
    return orv_tool::RunShare({args.begin() + 1, args.end()}, context, std::cout, std::cerr);
  }
  if (group) {
    orv_tool::RunFromTable(command, *group, context, args, std::cout);
  } else {
    orv_tool::RunFromTable("", orv_tool::MessagingOperations(), context, args, std::cout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::CatchStopSignals();
  std::ios::sync_with_stdio(false);
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const orv_tool::UsageError& e) {
    std::cerr << "orv: " << e.what() << '\n' << e.usage() << '\n';
    return 2;
  } catch (const std::system_error& e) {
    std::cerr << "orv: " << e.what() << '\n';
    return 1;
  } catch (const orv_tool::Failure& e) {
    std::cerr << "orv: " << e.what() << '\n';
    return 1;
  }
}
