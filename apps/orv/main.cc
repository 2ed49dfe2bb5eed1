// orv: the administrator's tool for one ORV computer (a prefix). It reads and writes databanks
// exactly as the programs of the installation do.
#include <iostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "databank/io_log.h"
#include "databank/store.h"
#include "db_command.h"
#include "platform/clock.h"
#include "platform/os.h"

namespace {

constexpr const char* kProgramFolder = "C:\\ORV\\Orv";

constexpr const char* kDescription =
    "orv - the administrator's tool of an ORV computer.\n"
    "\n"
    "An ORV computer is a prefix: a host folder laid out like a Wine prefix, whose drive links\n"
    "(dosdevices/c: -> drive_c, dosdevices/z: -> /) hold the Windows paths of the installation.\n"
    "All state of the installation lives in databanks there: text files of key=value lines, led\n"
    "by the central locator C:\\Pathbook. orv reads and writes them exactly as the programs of the\n"
    "installation do, caches, swap files and the IO log included.\n"
    "\n"
    "The prefix is --prefix DIR, else $ORV_PREFIX, else ~/.orv; it is created when missing.\n"
    "Relative databank names lie in the tool's program folder, C:\\ORV\\Orv. --io-log records\n"
    "every databank operation in C:\\ORV\\Orv\\Database_IO.log.\n"
    "\n";

int Run(std::vector<std::string> args) {
  orv_tool::GlobalOptions options = orv_tool::TakeGlobalOptions(args);
  if (args.empty() || args[0] == "help" || args[0] == "--help") {
    (args.empty() ? std::cerr : std::cout) << kDescription << orv_tool::DbUsage() << '\n';
    return args.empty() ? 2 : 0;
  }
  if (args[0] != "db") {
    throw orv_tool::UsageError("unknown command '" + args[0] + "'", orv_tool::DbUsage());
  }
  args.erase(args.begin());
  if (args.empty()) throw orv_tool::UsageError("no databank operation given", orv_tool::DbUsage());

  platform::Environment environment = platform::Environment::Process();
  platform::SystemClock clock;
  platform::Os os(platform::Prefix::Open(platform::Prefix::ChooseDir(options.prefix, environment)),
                  kProgramFolder, clock, environment);
  os.CreateFolders(kProgramFolder);
  databank::Store db(os);
  // As in the running program: the write-side cache stays off.
  db.WriteCachesOff = true;
  if (options.io_log) databank::StartDatabaseIOLog(db, true);

  if (args[0] == "batch" && args.size() == 1) return orv_tool::RunDbBatch(db, std::cin, std::cout, std::cerr);
  orv_tool::RunDbOperation(db, args, std::cout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const orv_tool::UsageError& e) {
    std::cerr << "orv: " << e.what() << '\n' << e.usage() << '\n';
    return 2;
  } catch (const std::system_error& e) {
    std::cerr << "orv: " << e.what() << '\n';
    return 1;
  }
}
