#include "nimbo_headless/commands.h"

#include <ostream>
#include <sstream>

#include "base/terminal_text.h"
#include "base/text.h"
#include "nimbo/download_dialog.h"
#include "headless_common/command_line.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/download_feedback.h"
#include "nimbo/lifecycle.h"
#include "nimbo/search.h"

namespace ui_headless {
namespace {

// How long "download" waits for the transfer's end before it tells how far it has come; without
// an engine to carry it, it does not wait at all.
constexpr std::chrono::seconds kDownloadWait{30};

std::optional<platform::MessageAnswer> AnswerNamed(const std::string& name) {
  std::string upper = text::Upper(name);
  if (upper == "OK") return platform::MessageAnswer::kOk;
  if (upper == "CANCEL") return platform::MessageAnswer::kCancel;
  if (upper == "YES") return platform::MessageAnswer::kYes;
  if (upper == "NO") return platform::MessageAnswer::kNo;
  return std::nullopt;
}

bool RunOne(window::Nimbo& nimbo, HeadlessDesktop& desktop, const std::string& line,
            std::ostream& out, std::ostream& err) {
  window::Window& w = nimbo.w;
  size_t blank = line.find(' ');
  std::string command = line.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string{} : line.substr(blank + 1);
  std::istringstream words(rest);
  std::string first, second;
  words >> first >> second;

  if (command == "select") {
    int node = window::TreeNodeByCaption(w, std::string(text::Trim(rest)));
    if (node < 0) {
      err << "nimbo: no category '" << rest << "'\n";
    } else {
      window::OnTreeClick(nimbo, node);
    }
  } else if (command == "type") {
    w.tSearchFor.text = rest;
  } else if (command == "find") {
    window::OnFindClick(nimbo);
  } else if (command == "run") {
    std::optional<int> ms = Number(first);
    if (!ms || *ms < 0) {
      err << "nimbo: run takes a number of milliseconds\n";
    } else {
      desktop.RunFor(std::chrono::milliseconds(*ms));
    }
  } else if (command == "rows") {
    for (int i = 0; i < 3; ++i) {
      out << text::TerminalText(w.lSource[i].caption) << '\t'
          << text::TerminalText(w.lFile[i].caption) << '\t'
          << text::TerminalText(w.lDetails[i].caption) << '\n';
    }
  } else if (command == "status") {
    out << text::TerminalText(w.lStats.caption) << '\t' << text::TerminalText(w.lResponse.caption)
        << '\n';
    if (!w.lFeedback.caption.empty()) out << text::TerminalText(w.lFeedback.caption) << '\n';
  } else if (command == "details") {
    out << text::TerminalText(w.lURL.caption) << '\t' << text::TerminalText(w.lLongDesc.caption)
        << '\n';
  } else if (command == "text") {
    out << text::TerminalText(w.tSearchFor.text) << '\n';
  } else if (command == "up") {
    window::OnUpMouseDown(nimbo);
    window::OnUpMouseUp(nimbo);
  } else if (command == "down") {
    window::OnDownMouseDown(nimbo);
    window::OnDownMouseUp(nimbo);
  } else if (command == "key") {
    std::optional<int> code = Number(first);
    if (!code) {
      err << "nimbo: key takes a key code\n";
    } else {
      window::OnSearchKeyDown(nimbo, *code, second == "shift");
      window::OnSearchKeyUp(nimbo, *code);
    }
  } else if (command == "click-row") {
    std::optional<int> row = Number(first);
    if (!row || *row < 0 || *row > 2) {
      err << "nimbo: click-row takes 0, 1 or 2\n";
    } else {
      window::OnDetailsClick(nimbo, *row);
    }
  } else if (command == "download") {
    window::OnActionClick(nimbo, 2);
    if (nimbo.DLBox.visible) {
      if (!text::Trim(rest).empty()) desktop::SetFolder(nimbo.DLBox, nimbo.pc.os, rest);
      window::OnDownloadOk(nimbo);
      // One command is one whole pass through the dialog: a refused folder does not leave it open.
      if (nimbo.DLBox.visible) desktop::OnCancelClick(nimbo.DLBox);
      desktop.RunFor(kDownloadWait, [&] { return !window::DownloadMoves(nimbo); });
    }
    out << text::TerminalText(w.lFeedback.caption) << '\n';
  } else if (command == "click-line") {
    window::OnFeedbackClick(nimbo);
  } else if (command == "local") {
    window::OnDisplayLocalClick(nimbo);
  } else if (command == "drop") {
    window::OnResultsDrop(nimbo, Paths(rest));
  } else if (command == "remove") {
    window::OnRemoveClick(nimbo);
  } else if (command == "answer") {
    std::optional<platform::MessageAnswer> answer = AnswerNamed(first);
    if (!answer) {
      err << "nimbo: answer takes OK, Cancel, Yes or No\n";
    } else {
      desktop.answers.push_back(*answer);
    }
  } else if (command == "quit") {
    window::UnloadWindow(nimbo);
    return false;
  } else if (!command.empty()) {
    err << "nimbo: unknown command '" << command << "'\n";
  }
  return true;
}

}  // namespace

bool RunCommand(window::Nimbo& nimbo, HeadlessDesktop& desktop, const std::string& line,
                std::ostream& out, std::ostream& err) {
  try {
    return RunOne(nimbo, desktop, line, out, err);
  } catch (const platform::FileError& e) {
    // As a window's event handler would: the failure is reported and the window goes on.
    err << "nimbo: " << text::TerminalText(e.shown()) << '\n';
    return true;
  }
}

}  // namespace ui_headless
