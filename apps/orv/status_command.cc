/*
 * Maps each operation word to its parameter pattern and a handler that passes the arguments on to
 * the status registry and prints what it gives back. Handlers index the arguments without
 * checking, so the count must have been matched to the pattern before one runs; the operation word
 * itself is a[0].
 */
#include "status_command.h"

#include <ostream>

#include "status/registry.h"

namespace orv_tool {

const OperationTable& StatusOperations() {
  using std::ostream;
  using Usage = const std::string&;
  // Captured by value below, because the static table outlives this local.
  auto word = [](bool value) { return value ? "True\n" : "False\n"; };
  static const OperationTable operations = {
      {"register",
       {"APP", [](Context& c, const Args& a, ostream&,
                  Usage) { status::RegisterApplication(c.status(), a[1]); }}},
      {"unregister",
       {"APP", [](Context& c, const Args& a, ostream&,
                  Usage) { status::UnregisterApplication(c.status(), a[1]); }}},
      {"is-installed",
       {"APP", [word](Context& c, const Args& a, ostream& out,
                      Usage) { out << word(status::IsInstalled(c.status(), a[1])); }}},
      {"is-running",
       {"APP", [word](Context& c, const Args& a, ostream& out,
                      Usage) { out << word(status::IsRunning(c.status(), a[1])); }}},
      {"local-id",
       {"", [](Context& c, const Args&, ostream& out,
               Usage) { out << status::RetrieveLocalID(c.status()) << '\n'; }}},
      {"pulse",
       {"", [](Context& c, const Args&, ostream& out,
               Usage) { out << status::RetrievePulse(c.status()) << '\n'; }}},
      {"info",
       {"APP NAME [VALUE]",
        [](Context& c, const Args& a, ostream& out, Usage) {
          // The count decides, not the content: four arguments store VALUE, even an empty one, and
          // print nothing; three read it back.
          if (a.size() == 4) {
            status::RegisterAdditionalInfo(c.status(), a[1], a[2], a[3]);
          } else {
            out << status::RetrieveAdditionalInfo(c.status(), a[1], a[2]) << '\n';
          }
        }}},
  };
  return operations;
}

}  // namespace orv_tool
