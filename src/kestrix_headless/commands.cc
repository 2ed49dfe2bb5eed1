#include "kestrix_headless/commands.h"

#include <ostream>
#include <sstream>

#include "base/terminal_text.h"
#include "headless_common/command_line.h"
#include "kestrix/lifecycle.h"
#include "kestrix/messages.h"
#include "kestrix/organizer.h"
#include "kestrix/transfer_manager.h"
#include "kestrix/transfer_order.h"
#include "platform/file_error.h"
#include "platform/stop_signals.h"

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

// What a command works on: Kestrix's model and what follows its word on the line.
struct Call {
  kestrix::Kestrix& kestrix;
  const std::string& rest;
  std::ostream& out;
  std::ostream& err;
  bool open = true;  // false once "quit" closed Kestrix
};

void Category(Call& call) {
  if (!kestrix::ChooseCategory(call.kestrix, call.rest)) {
    call.err << "kestrix: no category '" << call.rest << "'\n";
  }
}

void Add(Call& call) {
  std::vector<std::string> paths = ui_headless::Paths(call.rest);
  if (paths.empty()) {
    call.err << "kestrix: add takes the paths of files or folders\n";
    return;
  }
  // A stop signal ends a long walk, as Cancel does in the window.
  kestrix::AddFiles(call.kestrix, paths,
                    [](const sharing::AddProgress&) { return !platform::StopRequested(); });
  call.out << Shown(call.kestrix.organizer.report) << '\n';
}

void Remove(Call& call) {
  std::optional<std::vector<int>> numbers = Numbers(call.rest);
  if (!numbers || numbers->empty()) {
    call.err << "kestrix: remove takes the numbers of rows\n";
    return;
  }
  kestrix::RemoveFiles(call.kestrix, *numbers);
  call.out << Shown(call.kestrix.organizer.report) << '\n';
}

void Describe(Call& call) {
  const std::string& rest = call.rest;
  size_t gap = rest.find(' ');
  std::optional<int> number = ui_headless::Number(rest.substr(0, gap));
  kestrix::ShowShared(call.kestrix);
  if (!number || gap == std::string::npos) {
    call.err << "kestrix: describe takes the number of a row and the description\n";
  } else if (!kestrix::FindFile(call.kestrix, *number)) {
    call.err << "kestrix: there is no row " << *number << '\n';
  } else {
    kestrix::DescribeFile(call.kestrix, *number, rest.substr(gap + 1));
  }
}

// A change of the organizer's files, and its report.
template <void (*Change)(kestrix::Kestrix&)>
void ChangeFiles(Call& call) {
  Change(call.kestrix);
  call.out << Shown(call.kestrix.organizer.report) << '\n';
}

// A change of the transfer named on the line, on the transfers as they are now, and its report.
template <void (*Change)(kestrix::Kestrix&, const std::string&)>
void ChangeTransfer(Call& call) {
  kestrix::RefreshTransfers(call.kestrix);
  Change(call.kestrix, call.rest);
  call.out << Shown(call.kestrix.transfers.report) << '\n';
}

void Sort(Call& call) {
  std::optional<kestrix::TransferColumn> column = kestrix::TransferColumnNamed(call.rest);
  if (!column) {
    call.err << "kestrix: sort takes a column: source, target, state, progress or speed\n";
    return;
  }
  kestrix::RefreshTransfers(call.kestrix);
  kestrix::SortTransfersBy(call.kestrix, *column);
  PrintTransfers(call.kestrix, call.out);
}

void Clear(Call& call) {
  kestrix::RefreshTransfers(call.kestrix);
  kestrix::ClearFinished(call.kestrix);
  call.out << Shown(call.kestrix.transfers.report) << '\n';
}

void Folder(Call& call) {
  kestrix::RefreshTransfers(call.kestrix);
  std::optional<std::string> folder = kestrix::FolderToOpen(call.kestrix, call.rest);
  if (folder) {
    call.out << Shown(*folder) << '\n';
  } else {
    call.err << "kestrix: transfer '" << Shown(call.rest) << "' has no finished file to show\n";
  }
}

void Messages(Call& call) {
  kestrix::RefreshMessages(call.kestrix);
  for (const transfers::UserMessage& message : call.kestrix.messages.list) {
    call.out << Shown(message.received) << '\t' << Shown(message.from) << '\t'
             << Shown(message.text) << '\n';
  }
}

void Notices(Call& call) {
  kestrix::LookAgain(call.kestrix);
  for (const kestrix::Notice& notice : call.kestrix.notices) {
    call.out << Shown(notice.title) << ": " << Shown(notice.text) << '\n';
  }
  call.kestrix.notices.clear();
}

using Commands = ui_headless::CommandTable<void (*)(Call& call)>;

const Commands& KestrixCommands() {
  static const Commands commands = {
      {"list",
       [](Call& call) {
         kestrix::ShowShared(call.kestrix);
         PrintFiles(call.kestrix, call.out);
       }},
      {"category", Category},
      {"add", Add},
      {"remove", Remove},
      {"describe", Describe},
      {"rescan", ChangeFiles<kestrix::RescanFiles>},
      {"transfers",
       [](Call& call) {
         kestrix::RefreshTransfers(call.kestrix);
         PrintTransfers(call.kestrix, call.out);
       }},
      {"cancel", ChangeTransfer<kestrix::CancelTransfer>},
      {"retry", ChangeTransfer<kestrix::RetryTransfer>},
      {"sort", Sort},
      {"clear", Clear},
      {"folder", Folder},
      {"messages", Messages},
      {"notices", Notices},
      {"quit",
       [](Call& call) {
         kestrix::CloseKestrix(call.kestrix);
         call.open = false;
       }},
  };
  return commands;
}

bool RunOne(kestrix::Kestrix& kestrix, const std::string& line, std::ostream& out,
            std::ostream& err) {
  return ui_headless::RunLineCommand(KestrixCommands(), "kestrix", line, err,
                                     [&](const std::string& rest) {
                                       return Call{kestrix, rest, out, err};
                                     });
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
