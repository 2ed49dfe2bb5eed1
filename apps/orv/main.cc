// orv: the administrator's tool for one ORV computer (a prefix). It reads and writes databanks,
// queue files and the application registry exactly as the programs of the installation do.
#include <iostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "base/version.h"
#include "cluster_command.h"
#include "cluster_config_command.h"
#include "cluster_setup_command.h"
#include "databank/io_log.h"
#include "db_command.h"
#include "get_command.h"
#include "messaging_command.h"
#include "node/computer.h"
#include "node_command.h"
#include "platform/clock.h"
#include "platform/file_size_limit.h"
#include "platform/stop_signals.h"
#include "queue_command.h"
#include "search_command.h"
#include "share_command.h"
#include "shell_command.h"
#include "status_command.h"
#include "transfers_command.h"

namespace {

constexpr const char* kDescription =
    "orv - run an ORV computer: join a cluster, run its engine, share files and follow\n"
    "transfers; and the administrator's tool for its databanks, queues and registry.\n"
    "\n"
    "First steps on a computer:\n"
    "  orv init --node PC1 --cluster /srv/orv/spool    join a cluster (or --nats for servers)\n"
    "  orv engine                                      run the engine (until stopped)\n"
    "  orv share add ~/Music                           offer files to the cluster\n"
    "  orv search --category Audio blues               search the cluster's files\n"
    "  orv get 'orv://PC2/C:\\Music\\blues.mp3' ~/Music  download a file that a search found\n"
    "  orv transfers [--watch]                         follow downloads and uploads\n"
    "  orv status-node                                 what runs on this computer\n"
    "  orv stop                                        stop its engine and its programs\n"
    "\n"
    "An ORV computer is a prefix: a host folder laid out like a Wine prefix, whose drive links\n"
    "(dosdevices/c: -> drive_c, dosdevices/z: -> /) hold the Windows paths of the installation.\n"
    "All state of the installation lives in databanks there: text files of key=value lines, led\n"
    "by the central locator C:\\Pathbook. Programs talk through queue files of entries, and find\n"
    "each other in the STATUS registry. orv reads and writes all of them exactly as the programs\n"
    "of the installation do: caches, swap files and the IO log included.\n"
    "\n"
    "The prefix is --prefix DIR, else $ORV_PREFIX, else ~/.orv; it is made when missing, and\n"
    "every command but init says so. Relative names lie in the tool's program folder,\n"
    "C:\\ORV\\Orv. --io-log records every databank operation in C:\\ORV\\Orv\\Database_IO.log.\n"
    "\n"
    "usage: orv --help | --version | help COMMAND | COMMAND --help\n";

// In the order the help shows them: what a user does first, then the cluster's administration,
// then the operations on databanks, queues and the registry.
constexpr const char* kCommands[] = {
    "init",           "share",         "search", "get", "transfers", "status-node", "send",
    "cluster-config", "cluster-setup", "shell",  "db",  "queue",     "status"};

// The table of a grouped command (db, queue, status); nothing for another word.
const orv_tool::OperationTable* GroupTable(const std::string& command) {
  if (command == "db") return &orv_tool::DbOperations();
  if (command == "queue") return &orv_tool::QueueOperations();
  if (command == "status") return &orv_tool::StatusOperations();
  return nullptr;
}

bool IsMessagingCommand(const std::string& command) {
  return orv_tool::MessagingOperations().contains(command);
}

orv_tool::UsageError UnknownCommand(const std::string& command) {
  return orv_tool::UsageError("unknown command '" + command + "'", orv_tool::GlobalUsage());
}

std::string CommandUsage(const std::string& command) {
  if (command == "db") {
    return orv_tool::TableUsage("db", orv_tool::DbOperations()) +
           "\n  (or: orv db batch, one operation per line on stdin, fields separated by TAB)";
  }
  if (const orv_tool::OperationTable* group = GroupTable(command)) {
    return orv_tool::TableUsage(command, *group);
  }
  if (IsMessagingCommand(command)) {
    return "usage: orv [--prefix DIR] [--io-log] " + command + " " +
           orv_tool::MessagingOperations().at(command).arguments;
  }
  if (command == "shell") return orv_tool::ShellUsage();
  if (command == "share") return orv_tool::ShareUsage();
  if (command == "search") return orv_tool::SearchUsage();
  if (command == "get") return orv_tool::GetUsage();
  if (command == "transfers") return orv_tool::TransfersUsage();
  if (command == "cluster-config") return orv_tool::ClusterConfigUsage();
  if (command == "cluster-setup") return orv_tool::ClusterSetupUsage();
  if (orv_tool::IsNodeCommand(command)) return orv_tool::NodeUsage();
  if (orv_tool::IsClusterCommand(command)) return orv_tool::ClusterUsage();
  throw UnknownCommand(command);
}

std::string FullUsage() {
  std::string usage;
  for (const char* command : kCommands) {
    usage += "\n" + (std::string(command) == "send"
                         ? orv_tool::TableUsage("", orv_tool::MessagingOperations())
                         : CommandUsage(command));
  }
  return usage;
}

// Checks the arguments of a command that works on the files of this computer.
orv_tool::Call Prepare(const std::string& command, const orv_tool::Args& args) {
  if (command == "db" && args == orv_tool::Args{"batch"}) return orv_tool::RunDbBatch;
  if (const orv_tool::OperationTable* group = GroupTable(command)) {
    return orv_tool::PrepareFromTable(command, *group, args);
  }
  if (IsMessagingCommand(command)) {
    orv_tool::Args call = args;
    call.insert(call.begin(), command);
    return orv_tool::PrepareFromTable("", orv_tool::MessagingOperations(), call);
  }
  if (command == "shell") return orv_tool::PrepareShell(args);
  if (command == "share") return orv_tool::PrepareShare(args);
  if (command == "search") return orv_tool::PrepareSearch(args);
  if (command == "get") return orv_tool::PrepareGet(args);
  if (command == "transfers") return orv_tool::PrepareTransfers(args);
  throw UnknownCommand(command);
}

// A missing computer is made, as it always was; but only init, which is asked to make one, does
// so without telling: a mistyped folder would otherwise answer, empty, as if nothing were wrong.
platform::Prefix OpenPrefix(const orv_tool::CommandLine& line,
                            const platform::Environment& environment) {
  std::string dir = platform::Prefix::ChooseDir(line.prefix, environment);
  return line.command == "init" ? platform::Prefix::Open(dir)
                                : platform::Prefix::OpenTelling(dir, "orv", std::cerr);
}

int Run(const std::vector<std::string>& argv) {
  orv_tool::CommandLine line = orv_tool::ParseCommandLine(argv);
  if (line.version) {
    std::cout << "orv " << base::kVersion << '\n';
    return 0;
  }
  if (line.help) {
    if (line.command.empty()) {
      std::cout << kDescription << FullUsage() << '\n';
    } else {
      std::cout << CommandUsage(line.command) << '\n';
    }
    return 0;
  }
  const std::string& command = line.command;
  if (command.empty()) throw orv_tool::UsageError("no command given", orv_tool::GlobalUsage());
  // Only the engine and a watch run until they are stopped, and a download is followed until it
  // ends or the user stops following it; every other command ends as signals end programs.
  if (command != "engine" && command != "get" &&
      !(command == "transfers" && orv_tool::WatchesTransfers(line.args))) {
    platform::ReleaseStopSignals();
  }
  // The servers' configuration and set-up belong to no computer, so no prefix is opened for them.
  if (command == "cluster-config") return orv_tool::RunClusterConfig(line.args);
  if (command == "cluster-setup") return orv_tool::RunClusterSetup(line.args);
  // status-node and stop check their own arguments before they open the prefix.
  if (orv_tool::IsNodeCommand(command)) {
    return orv_tool::RunNodeCommand(command, line.args, line.prefix, std::cout);
  }

  // The whole command line is checked before anything is touched: a mistake leaves no trace.
  orv_tool::ClusterCall cluster_call;
  orv_tool::Call call;
  if (orv_tool::IsClusterCommand(command)) {
    cluster_call = orv_tool::PrepareClusterCommand(command, line.args);
  } else {
    call = Prepare(command, line.args);
  }

  platform::Environment environment = platform::Environment::Process();
  platform::SystemClock clock;
  std::string program_folder = orv_tool::ProgramFolderOf(command);
  platform::Os os(OpenPrefix(line, environment), program_folder, clock, environment);
  os.CreateFolders(program_folder);
  node::Computer computer(os);
  if (cluster_call) return cluster_call(computer);
  // As in the running program: the write-side cache stays off.
  computer.db.WriteCachesOff = true;
  if (line.io_log) databank::StartDatabaseIOLog(computer.db, true);
  orv_tool::Context context{computer, std::cin};
  return call(context, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  platform::CatchStopSignals();
  platform::LetWritesFailAtTheFileSizeLimit();
  std::ios::sync_with_stdio(false);
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const orv_tool::UsageError& e) {
    std::cerr << "orv: " << e.what() << '\n' << e.usage() << '\n';
    return 2;
  } catch (const std::system_error& e) {
    std::cerr << "orv: " << platform::ShownText(e) << '\n';
    return 1;
  } catch (const orv_tool::Failure& e) {
    std::cerr << "orv: " << e.what() << '\n';
    return 1;
  }
}
