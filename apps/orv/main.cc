// orv: the administrator's tool for one ORV computer (a prefix). It reads and writes databanks,
// queue files and the application registry exactly as the programs of the installation do.
#include <iostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "base/version.h"
#include "commands.h"
#include "messaging_command.h"
#include "platform/file_size_limit.h"
#include "platform/stop_signals.h"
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

std::string FullUsage() {
  std::string usage;
  for (const char* command : kCommands) {
    usage += "\n" + (std::string(command) == "send"
                         ? orv_tool::TableUsage("", orv_tool::MessagingOperations())
                         : orv_tool::CommandNamed(command).usage);
  }
  return usage;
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
      std::cout << orv_tool::CommandNamed(line.command).usage << '\n';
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
  return orv_tool::CommandNamed(command).handler(line);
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
