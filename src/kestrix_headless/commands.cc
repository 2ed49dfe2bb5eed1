#include "kestrix_headless/commands.h"

#include <ostream>
#include <sstream>

#include "base/terminal_text.h"
#include "kestrix/lifecycle.h"
#include "kestrix/messages.h"
#include "kestrix/organizer.h"
#include "kestrix/transfer_manager.h"
#include "kestrix/transfer_order.h"
#include "platform/file_error.h"
#include "platform/stop_signals.h"
#include "headless_common/command_line.h"

namespace kestrix_headless {
namespace {

// Names, descriptions, URLs, states and texts may come from other computers.
std::string Shown(const std::string& cell) { return text::TerminalText(cell); }

void PrintFiles(const kestrix::Kestrix& kestrix, std::ostream& out) {
  for (const sharing::SharedFile& file : kestrix.organizer.files) {
    kestrix::FileCells cells = kestrix::CellsOf(file);
    out << file.number << '\t' << Shown(cells.name) << '\t' << Shown(cells.folder) << '\t'
        << Shown(cells.description) << '\t' << cells.size << '\t' << cells.modified << '\n';
  }
}

void PrintTransfers(const kestrix::Kestrix& kestrix, std::ostream& out) {
  for (const kestrix::TransferRow& row : kestrix.transfers.rows) {
    out << Shown(row.transfer.id) << '\t' << Shown(row.transfer.url) << '\t'
        << Shown(row.transfer.to) << '\t' << Shown(transfers::ShownState(row.transfer)) << '\t'
        << kestrix::ProgressText(row) << '\t' << kestrix::SpeedText(row) << '\n';
  }
}

// The numbers of the rest of the line; nothing when a word is no number.
std::optional<std::vector<int>> Numbers(const std::string& rest) {
  std::vector<int> numbers;
  std::istringstream words(rest);
  for (std::string word; words >> word;) {
    std::optional<int> number = ui_headless::Number(word);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

bool RunOne(kestrix::Kestrix& kestrix, const std::string& line, std::ostream& out,
            std::ostream& err) {
  size_t blank = line.find(' ');
  std::string command = line.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string{} : line.substr(blank + 1);

  if (command == "list") {
    kestrix::ShowShared(kestrix);
    PrintFiles(kestrix, out);
  } else if (command == "category") {
    if (!kestrix::ChooseCategory(kestrix, rest)) err << "kestrix: no category '" << rest << "'\n";
  } else if (command == "add") {
    std::vector<std::string> paths = ui_headless::Paths(rest);
    if (paths.empty()) {
      err << "kestrix: add takes the paths of files or folders\n";
    } else {
      // A stop signal ends a long walk, as Cancel does in the window.
      kestrix::AddFiles(kestrix, paths,
                        [](const sharing::AddProgress&) { return !platform::StopRequested(); });
      out << Shown(kestrix.organizer.report) << '\n';
    }
  } else if (command == "remove") {
    std::optional<std::vector<int>> numbers = Numbers(rest);
    if (!numbers || numbers->empty()) {
      err << "kestrix: remove takes the numbers of rows\n";
    } else {
      kestrix::RemoveFiles(kestrix, *numbers);
      out << Shown(kestrix.organizer.report) << '\n';
    }
  } else if (command == "describe") {
    size_t gap = rest.find(' ');
    std::optional<int> number = ui_headless::Number(rest.substr(0, gap));
    kestrix::ShowShared(kestrix);
    if (!number || gap == std::string::npos) {
      err << "kestrix: describe takes the number of a row and the description\n";
    } else if (!kestrix::FindFile(kestrix, *number)) {
      err << "kestrix: there is no row " << *number << '\n';
    } else {
      kestrix::DescribeFile(kestrix, *number, rest.substr(gap + 1));
    }
  } else if (command == "rescan") {
    kestrix::RescanFiles(kestrix);
    out << Shown(kestrix.organizer.report) << '\n';
  } else if (command == "transfers") {
    kestrix::RefreshTransfers(kestrix);
    PrintTransfers(kestrix, out);
  } else if (command == "cancel" || command == "retry") {
    kestrix::RefreshTransfers(kestrix);
    if (command == "cancel") {
      kestrix::CancelTransfer(kestrix, rest);
    } else {
      kestrix::RetryTransfer(kestrix, rest);
    }
    out << Shown(kestrix.transfers.report) << '\n';
  } else if (command == "sort") {
    std::optional<kestrix::TransferColumn> column = kestrix::TransferColumnNamed(rest);
    if (!column) {
      err << "kestrix: sort takes a column: source, target, state, progress or speed\n";
    } else {
      kestrix::RefreshTransfers(kestrix);
      kestrix::SortTransfersBy(kestrix, *column);
      PrintTransfers(kestrix, out);
    }
  } else if (command == "clear") {
    kestrix::RefreshTransfers(kestrix);
    kestrix::ClearFinished(kestrix);
    out << Shown(kestrix.transfers.report) << '\n';
  } else if (command == "folder") {
    kestrix::RefreshTransfers(kestrix);
    std::optional<std::string> folder = kestrix::FolderToOpen(kestrix, rest);
    if (folder) {
      out << Shown(*folder) << '\n';
    } else {
      err << "kestrix: transfer '" << Shown(rest) << "' has no finished file to show\n";
    }
  } else if (command == "messages") {
    kestrix::RefreshMessages(kestrix);
    for (const transfers::UserMessage& message : kestrix.messages.list) {
      out << Shown(message.received) << '\t' << Shown(message.from) << '\t' << Shown(message.text)
          << '\n';
    }
  } else if (command == "notices") {
    kestrix::LookAgain(kestrix);
    for (const kestrix::Notice& notice : kestrix.notices) {
      out << Shown(notice.title) << ": " << Shown(notice.text) << '\n';
    }
    kestrix.notices.clear();
  } else if (command == "quit") {
    kestrix::CloseKestrix(kestrix);
    return false;
  } else if (!command.empty()) {
    err << "kestrix: unknown command '" << command << "'\n";
  }
  return true;
}

}  // namespace

bool RunCommand(kestrix::Kestrix& kestrix, const std::string& line, std::ostream& out,
                std::ostream& err) {
  try {
    return RunOne(kestrix, line, out, err);
  } catch (const platform::FileError& e) {
    // As the window's handlers do: the failure is reported and Kestrix goes on.
    err << "kestrix: " << Shown(e.shown()) << '\n';
    return true;
  }
}

}  // namespace kestrix_headless
