#include "commands.h"

#include <iostream>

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
#include "queue_command.h"
#include "search_command.h"
#include "share_command.h"
#include "shell_command.h"
#include "status_command.h"
#include "transfers_command.h"

namespace orv_tool {
namespace {

UsageError UnknownCommand(const std::string& command) {
  return UsageError("unknown command '" + command + "'", GlobalUsage());
}

// A missing computer is made, as it always was; but only init, which is asked to make one, does
// so without telling: a mistyped folder would otherwise answer, empty, as if nothing were wrong.
platform::Prefix OpenPrefix(const CommandLine& line, const platform::Environment& environment) {
  std::string dir = platform::Prefix::ChooseDir(line.prefix, environment);
  return line.command == "init" ? platform::Prefix::Open(dir)
                                : platform::Prefix::OpenTelling(dir, "orv", std::cerr);
}

// Runs on the computer of the prefix, in the command's program folder.
int OnComputer(const CommandLine& line, const std::function<int(node::Computer& computer)>& run) {
  platform::Environment environment = platform::Environment::Process();
  platform::SystemClock clock;
  std::string program_folder = ProgramFolderOf(line.command);
  platform::Os os(OpenPrefix(line, environment), program_folder, clock, environment);
  os.CreateFolders(program_folder);
  node::Computer computer(os);
  return run(computer);
}

// A command that works on the files of this computer. The whole command line is checked before
// anything is touched: a mistake leaves no trace.
CommandRun OnFiles(std::function<Call(const Args& args)> prepare) {
  return [prepare](const CommandLine& line) {
    Call call = prepare(line.args);
    return OnComputer(line, [&](node::Computer& computer) {
      // As in the running program: the write-side cache stays off.
      computer.db.WriteCachesOff = true;
      if (line.io_log) databank::StartDatabaseIOLog(computer.db, true);
      Context context{computer, std::cin};
      return call(context, std::cout, std::cerr);
    });
  };
}

// A grouped command (db, queue, status): its word names an operation of its table.
Commands::Command Group(const std::string& command, const OperationTable& table) {
  return {command, OnFiles([command, &table](const Args& args) {
            return PrepareFromTable(command, table, args);
          }),
          TableUsage(command, table)};
}

// init, engine and repair make or run this computer of a cluster.
Commands::Command OfCluster(const std::string& command) {
  return {command,
          [command](const CommandLine& line) {
            return OnComputer(line, PrepareClusterCommand(command, line.args));
          },
          ClusterUsage()};
}

// status-node and stop check their own arguments before they open the prefix.
Commands::Command OfNode(const std::string& command) {
  return {command,
          [command](const CommandLine& line) {
            return RunNodeCommand(command, line.args, line.prefix, std::cout);
          },
          NodeUsage()};
}

// The servers' configuration and set-up belong to no computer, so no prefix is opened for them.
Commands::Command OfServers(const std::string& command,
                            int (*run)(const std::vector<std::string>& args), std::string usage) {
  return {command, [run](const CommandLine& line) { return run(line.args); }, usage};
}

// Each operation of messaging is a command of its own.
void AddMessagingCommands(std::vector<Commands::Command>& commands) {
  for (const auto& [operation_name, operation] : MessagingOperations()) {
    // A copy: a lambda may not capture a structured binding in every compiler the build takes.
    const std::string name = operation_name;
    commands.push_back(
        {name, OnFiles([name](const Args& args) {
           Args call = args;
           call.insert(call.begin(), name);
           return PrepareFromTable("", MessagingOperations(), call);
         }),
         "usage: orv [--prefix DIR] [--io-log] " + name + " " + operation.handler.arguments});
  }
}

std::vector<Commands::Command> AllCommands() {
  Commands::Command db = Group("db", DbOperations());
  db.handler = OnFiles([](const Args& args) -> Call {
    if (args == Args{"batch"}) return RunDbBatch;
    return PrepareFromTable("db", DbOperations(), args);
  });
  db.usage += "\n  (or: orv db batch, one operation per line on stdin, fields separated by TAB)";
  std::vector<Commands::Command> commands = {
      OfCluster("init"),
      OfCluster("engine"),
      OfCluster("repair"),
      db,
      Group("queue", QueueOperations()),
      Group("status", StatusOperations()),
      {"shell", OnFiles(PrepareShell), ShellUsage()},
      {"share", OnFiles(PrepareShare), ShareUsage()},
      {"search", OnFiles(PrepareSearch), SearchUsage()},
      {"get", OnFiles(PrepareGet), GetUsage()},
      {"transfers", OnFiles(PrepareTransfers), TransfersUsage()},
      OfServers("cluster-config", RunClusterConfig, ClusterConfigUsage()),
      OfServers("cluster-setup", RunClusterSetup, ClusterSetupUsage()),
      OfNode("status-node"),
      OfNode("stop"),
  };
  AddMessagingCommands(commands);
  return commands;
}

}  // namespace

const Commands::Command& CommandNamed(const std::string& command) {
  static const Commands commands(AllCommands());
  const Commands::Command* found = commands.Find(command);
  if (!found) throw UnknownCommand(command);
  return *found;
}

}  // namespace orv_tool
