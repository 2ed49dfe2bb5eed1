/*
 * Maps `write`, `read` and `pop` to the queue file functions, with the path in a[1]. Reading
 * prints the top entry and leaves its removal to `pop`, so a caller can handle an entry before
 * deleting it.
 */
#include "queue_command.h"

#include <istream>
#include <iterator>
#include <ostream>

#include "interface_files/queue.h"

namespace orv_tool {

const OperationTable& QueueOperations() {
  using std::ostream;
  using Usage = const std::string&;
  static const OperationTable operations = {
      {"write",
       {"PATH",
        [](Context& c, const Args& a, ostream&, Usage) {
          // Stream buffer iterators skip no whitespace, so line ends and blanks reach the entry
          // unchanged.
          std::string text((std::istreambuf_iterator<char>(c.in)),
                           std::istreambuf_iterator<char>());
          interface_files::WriteEntry(c.files(), a[1], text);
        }}},
      {"read",
       {"PATH", [](Context& c, const Args& a, ostream& out,
                   Usage) { out << interface_files::ReadTopEntry(c.files(), a[1]); }}},
      {"pop",
       {"PATH", [](Context& c, const Args& a, ostream&,
                   Usage) { interface_files::DeleteTopEntry(c.files(), a[1]); }}},
  };
  return operations;
}

}  // namespace orv_tool
