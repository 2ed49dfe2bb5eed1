/*
 * Holds the table behind `send`, `receive` and `url`, whose handlers pass their operands to the
 * messaging functions and print what comes back. Element 0 of the arguments is the command's own
 * name, so operands start at a[1].
 */
#include "messaging_command.h"

#include <ostream>

#include "messaging/console.h"
#include "messaging/urls.h"

namespace orv_tool {

void RequirePostOffice(Context& c) {
  if (messaging::PostOfficeQueue(c.computer.io).empty()) {
    throw Failure(
        "C:\\Pathbook names no post-office input queue (key \"ORVC PO Input\"): nothing was sent");
  }
}

const OperationTable& MessagingOperations() {
  using std::ostream;
  using Usage = const std::string&;
  static const OperationTable operations = {
      {"send",
       {"SOURCE DESTINATION TEXT",
        [](Context& c, const Args& a, ostream&, Usage) {
          // Must come before ConsoleSend: it throws when no input queue is named, so the command
          // fails instead of appearing to succeed.
          RequirePostOffice(c);
          messaging::ConsoleSend(c.computer.io, a[1], a[2], a[3]);
        }}},
      {"receive",
       {"APP",
        [](Context& c, const Args& a, ostream& out, Usage) {
          // Operands of << are evaluated left to right, so LastSourceComputer is read after the
          // receive has returned.
          out << messaging::ConsoleReceive(c.computer.io, a[1], messaging::kInterface) << '\n'
              << c.computer.io.LastSourceComputer << '\n';
        }}},
      {"url",
       {"URL",
        [](Context& c, const Args& a, ostream& out, Usage) {
          messaging::UrlRecord url = messaging::AnalyzeUrl(c.computer.zelk, a[1]);
          out << url.Protocol << '\n' << url.Computer << '\n' << url.Path << '\n';
        }}},
  };
  return operations;
}

}  // namespace orv_tool
