#include "messaging_command.h"

#include <ostream>

#include "messaging/console.h"
#include "messaging/shell_commands.h"
#include "messaging/urls.h"

namespace orv_tool {
namespace {

// Sending without a post-office input queue would write nothing; on the command line that is a
// failure the caller must hear of.
void RequirePostOffice(Context& c) {
  if (messaging::PostOfficeQueue(c.computer.io).empty()) {
    throw Failure(
        "C:\\Pathbook names no post-office input queue (key \"ORVC PO Input\"): nothing was sent");
  }
}

}  // namespace

const OperationTable& MessagingOperations() {
  using std::ostream;
  using Usage = const std::string&;
  static const OperationTable operations = {
      {"send",
       {"SOURCE DESTINATION TEXT",
        [](Context& c, const Args& a, ostream&, Usage) {
          RequirePostOffice(c);
          messaging::ConsoleSend(c.computer.io, a[1], a[2], a[3]);
        }}},
      {"receive",
       {"APP",
        [](Context& c, const Args& a, ostream& out, Usage) {
          out << messaging::ConsoleReceive(c.computer.io, a[1], messaging::kInterface) << '\n'
              << c.computer.io.LastSourceComputer << '\n';
        }}},
      {"url",
       {"URL",
        [](Context& c, const Args& a, ostream& out, Usage) {
          messaging::UrlRecord url = messaging::AnalyzeUrl(c.computer.zelk, a[1]);
          out << url.Protocol << '\n' << url.Computer << '\n' << url.Path << '\n';
        }}},
      {"shell",
       {"APP SOURCE COMMAND PARAMETER",
        [](Context& c, const Args& a, ostream&, Usage usage) {
          int command = ParseWholeNumber(a[3], "COMMAND", usage);
          RequirePostOffice(c);
          messaging::ConsoleShellCommand(c.computer.io, a[1], a[2], command, a[4]);
        }}},
  };
  return operations;
}

}  // namespace orv_tool
