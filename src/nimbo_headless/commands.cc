#include "nimbo_headless/commands.h"

#include <ostream>
#include <sstream>

#include "base/terminal_text.h"
#include "base/text.h"
#include "headless_common/command_line.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/download_dialog.h"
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

// What a command works on: the window model, the desktop, what follows its word on the line.
struct Call {
  window::Nimbo& nimbo;
  HeadlessDesktop& desktop;
  const std::string& rest;
  std::ostream& out;
  std::ostream& err;
  bool open = true;  // false once "quit" closed the window
  window::Window& w() { return nimbo.w; }
  // The first and the second word of the rest.
  std::pair<std::string, std::string> Words() const {
    std::istringstream words(rest);
    std::string first, second;
    words >> first >> second;
    return {first, second};
  }
};

void Select(Call& call) {
  int node = window::TreeNodeByCaption(call.w(), std::string(text::Trim(call.rest)));
  if (node < 0) {
    call.err << "nimbo: no category '" << call.rest << "'\n";
  } else {
    window::OnTreeClick(call.nimbo, node);
  }
}

void Run(Call& call) {
  std::optional<int> ms = Number(call.Words().first);
  if (!ms || *ms < 0) {
    call.err << "nimbo: run takes a number of milliseconds\n";
  } else {
    call.desktop.RunFor(std::chrono::milliseconds(*ms));
  }
}

void Rows(Call& call) {
  window::Window& w = call.w();
  for (int i = 0; i < 3; ++i) {
    call.out << text::TerminalText(w.lSource[i].caption) << '\t'
             << text::TerminalText(w.lFile[i].caption) << '\t'
             << text::TerminalText(w.lDetails[i].caption) << '\n';
  }
}

void Status(Call& call) {
  window::Window& w = call.w();
  call.out << text::TerminalText(w.lStats.caption) << '\t'
           << text::TerminalText(w.lResponse.caption) << '\n';
  if (!w.lFeedback.caption.empty()) call.out << text::TerminalText(w.lFeedback.caption) << '\n';
}

void Details(Call& call) {
  window::Window& w = call.w();
  call.out << text::TerminalText(w.lURL.caption) << '\t' << text::TerminalText(w.lLongDesc.caption)
           << '\n';
}

void Key(Call& call) {
  auto [first, second] = call.Words();
  std::optional<int> code = Number(first);
  if (!code) {
    call.err << "nimbo: key takes a key code\n";
  } else {
    window::OnSearchKeyDown(call.nimbo, *code, second == "shift");
    window::OnSearchKeyUp(call.nimbo, *code);
  }
}

void ClickRow(Call& call) {
  std::optional<int> row = Number(call.Words().first);
  if (!row || *row < 0 || *row > 2) {
    call.err << "nimbo: click-row takes 0, 1 or 2\n";
  } else {
    window::OnDetailsClick(call.nimbo, *row);
  }
}

void Download(Call& call) {
  window::Nimbo& nimbo = call.nimbo;
  window::OnActionClick(nimbo, 2);
  if (nimbo.DLBox.visible) {
    if (!text::Trim(call.rest).empty()) desktop::SetFolder(nimbo.DLBox, nimbo.pc.os, call.rest);
    window::OnDownloadOk(nimbo);
    // One command is one whole pass through the dialog: a refused folder does not leave it open.
    if (nimbo.DLBox.visible) desktop::OnCancelClick(nimbo.DLBox);
    call.desktop.RunFor(kDownloadWait, [&] { return !window::DownloadMoves(nimbo); });
  }
  call.out << text::TerminalText(call.w().lFeedback.caption) << '\n';
}

void Answer(Call& call) {
  std::optional<platform::MessageAnswer> answer = AnswerNamed(call.Words().first);
  if (!answer) {
    call.err << "nimbo: answer takes OK, Cancel, Yes or No\n";
  } else {
    call.desktop.answers.push_back(*answer);
  }
}

// A button pressed and let go.
template <void (*Down)(window::Nimbo&), void (*Up)(window::Nimbo&)>
void Press(Call& call) {
  Down(call.nimbo);
  Up(call.nimbo);
}

// A click on the window that the line says nothing more of.
template <void (*OnClick)(window::Nimbo&)>
void Click(Call& call) {
  OnClick(call.nimbo);
}

using Commands = CommandTable<void (*)(Call& call)>;

const Commands& NimboCommands() {
  static const Commands commands = {
      {"select", Select},
      {"type", [](Call& call) { call.w().tSearchFor.text = call.rest; }},
      {"find", Click<window::OnFindClick>},
      {"run", Run},
      {"rows", Rows},
      {"status", Status},
      {"details", Details},
      {"text",
       [](Call& call) { call.out << text::TerminalText(call.w().tSearchFor.text) << '\n'; }},
      {"up", Press<window::OnUpMouseDown, window::OnUpMouseUp>},
      {"down", Press<window::OnDownMouseDown, window::OnDownMouseUp>},
      {"key", Key},
      {"click-row", ClickRow},
      {"download", Download},
      {"click-line", Click<window::OnFeedbackClick>},
      {"local", Click<window::OnDisplayLocalClick>},
      {"drop", [](Call& call) { window::OnResultsDrop(call.nimbo, Paths(call.rest)); }},
      {"remove", Click<window::OnRemoveClick>},
      {"answer", Answer},
      {"quit",
       [](Call& call) {
         window::UnloadWindow(call.nimbo);
         call.open = false;
       }},
  };
  return commands;
}

bool RunOne(window::Nimbo& nimbo, HeadlessDesktop& desktop, const std::string& line,
            std::ostream& out, std::ostream& err) {
  return RunLineCommand(NimboCommands(), "nimbo", line, err, [&](const std::string& rest) {
    return Call{nimbo, desktop, rest, out, err};
  });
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
