#include "transfers_command.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

#include "base/terminal_text.h"
#include "databank/paths.h"
#include "platform/folder_watch.h"
#include "platform/stop_signals.h"
#include "transfers/transfer_list.h"

namespace orv_tool {
namespace {

// A download writes its record at every chunk; a terminal need not show each one.
constexpr auto kShortestReprint = std::chrono::milliseconds(200);
// Catches a change that cannot be watched (the engine's folder not made yet).
constexpr auto kLongestRest = std::chrono::seconds(1);

std::string Progress(const transfers::Transfer& transfer) {
  std::string bytes = std::to_string(transfer.bytes);
  if (transfer.size < 0) return bytes + "/?";
  int percent = transfer.size == 0 ? 100 : static_cast<int>(100.0 * transfer.bytes / transfer.size);
  return bytes + "/" + std::to_string(transfer.size) + " (" + std::to_string(percent) + "%)";
}

// One line a transfer: number, state, progress, url, and the local file it writes or reads. The
// url, the file's name and the state's reason come from other computers: they are shown escaped.
std::string Listing(node::Computer& pc) {
  std::string listing;
  for (const transfers::Transfer& transfer : transfers::ListTransfers(pc)) {
    listing += text::TerminalText(transfer.id) + "\t" + text::TerminalText(transfer.state) + "\t" +
               Progress(transfer) + "\t" + text::TerminalText(transfer.url) + "\t" +
               (transfer.upload ? "from " : "to ") + text::TerminalText(transfer.to) + "\n";
  }
  return listing;
}

// What a person at a terminal sees of an empty list.
constexpr const char* kNoTransfers = "no transfers yet\n";

bool ToTerminal() { return isatty(STDOUT_FILENO) == 1; }

// The lines of `listing` that `shown` does not hold as they are.
std::string Changed(const std::string& listing, const std::string& shown) {
  std::string changed;
  for (size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = listing.substr(at, end - at + 1);
    if (shown.find(line) == std::string::npos) changed += line;
  }
  return changed;
}

// Follows the transfers until a stop signal comes. On a terminal the listing is drawn again in
// place at each change; into a pipe the first listing comes whole and then, at each change, the
// lines that changed; each ends with an empty line.
void Watch(node::Computer& pc, std::ostream& out, bool terminal) {
  std::string databank = databank::ResolvePath(pc.db, transfers::TransfersDatabank(pc));
  std::string host = pc.os.HostPath(databank);
  size_t slash = host.find_last_of('/');
  platform::FolderWatch watch;
  std::string shown;
  for (bool first = true; !platform::StopRequested(); first = false) {
    // Before the look, so that no change after it is missed.
    watch.WaitOn({{host.substr(0, slash), host.substr(slash + 1)}});
    std::string listing = Listing(pc);
    if (first || listing != shown) {
      if (terminal) {
        out << "\033[H\033[2J" << (listing.empty() ? kNoTransfers : listing) << std::flush;
      } else {
        out << (first ? listing : Changed(listing, shown)) << '\n' << std::flush;
      }
      shown = listing;
      std::this_thread::sleep_for(kShortestReprint);
    }
    watch.Rest(kLongestRest);
  }
}

transfers::Transfer Existing(Context& c, const std::string& id) {
  std::optional<transfers::Transfer> transfer = transfers::FindTransfer(c.computer, id);
  if (!transfer) throw Failure("this computer has no transfer " + id);
  return *transfer;
}

}  // namespace

const OperationTable& TransferOperations() {
  using std::ostream;
  using Usage = const std::string&;
  static const OperationTable operations = {
      {"list",
       {"[--watch]",
        [](Context& c, const Args& a, ostream& out, Usage) {
          if (a.size() == 1) {
            std::string listing = Listing(c.computer);
            out << (listing.empty() && ToTerminal() ? kNoTransfers : listing);
          } else {
            Watch(c.computer, out, ToTerminal());
          }
        }}},
      {"cancel",
       {"ID",
        [](Context& c, const Args& a, ostream&, Usage) {
          const std::string& id = a[1];
          transfers::Transfer transfer = Existing(c, id);
          if (!transfers::RequestCancel(c.computer, id)) {
            throw Failure("transfer " + id + " is not running (" +
                          text::TerminalText(transfer.state) + ")");
          }
        }}},
      {"retry",
       {"ID",
        [](Context& c, const Args& a, ostream&, Usage) {
          const std::string& id = a[1];
          transfers::Transfer transfer = Existing(c, id);
          if (!transfers::FailedOrCancelled(transfer)) {
            throw Failure("transfer " + id + " neither failed nor was cancelled (" +
                          text::TerminalText(transfer.state) + ")");
          }
          if (!transfers::RequestRetry(c.computer, id)) {
            throw Failure("transfer " + id +
                          " could not be asked for again: another computer sent it here, or "
                          "C:\\Pathbook names no ZELK folder (ZELK_COMM), or its copy on this "
                          "computer failed");
          }
        }}},
  };
  return operations;
}

std::string TransfersUsage() {
  return TableUsage("transfers", TransferOperations()) +
         "\n  (orv transfers alone is orv transfers list; --watch follows them until SIGINT or\n"
         "   SIGTERM: on a terminal drawn again in place, into a pipe the lines that changed)";
}

bool WatchesTransfers(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--watch") != args.end();
}

Call PrepareTransfers(const std::vector<std::string>& args) {
  Args operation = args;
  if (operation.empty() || operation[0].starts_with("--"))
    operation.insert(operation.begin(), "list");
  return PrepareFromTable("transfers", TransferOperations(), operation);
}

}  // namespace orv_tool
