#include "nimbo_headless/headless_desktop.h"

#include <ostream>

#include "base/terminal_text.h"
#include "platform/stop_signals.h"
#include "nimbo/search.h"

namespace ui_headless {
namespace {

// How soon a tick that could not have its turn tries again, unless the inbox changes before.
constexpr std::chrono::milliseconds kTurnRetry{100};

}  // namespace

platform::MessageAnswer HeadlessDesktop::ShowMessageBox(const platform::MessageBox& box) {
  platform::MessageAnswer answer = platform::DefaultAnswer(box.buttons);
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  boxes_out_ << "[" << text::TerminalText(box.title) << "] " << text::TerminalText(box.text)
             << '\n';
  return answer;
}

bool HeadlessDesktop::OpenFolder(const std::string& host_path) {
  boxes_out_ << "[open folder] " << text::TerminalText(host_path) << '\n';
  return true;
}

void HeadlessDesktop::ProcessPendingEvents() {
  if (!nimbo_ || !nimbo_->w.Reciever.enabled || nimbo_->in_tick) return;
  Clock::time_point now = Clock::now();
  if (now < next_tick_) return;
  int interval = nimbo_->w.Reciever.interval;
  try {
    std::optional<platform::ProcessLock> turn = tick_turn ? tick_turn() : std::nullopt;
    if (tick_turn && !turn) {
      next_tick_ = now + kTurnRetry;
      return;
    }
    interval = window::Reciever(*nimbo_);
  } catch (const platform::FileError& e) {
    // A tick that the file system stopped is reported; the next tick tries again.
    boxes_out_ << "nimbo: " << text::TerminalText(e.shown()) << '\n';
  }
  // As a timer fires: an interval after the last firing, at once when the tick took longer.
  next_tick_ = now + std::chrono::milliseconds(interval);
}

void HeadlessDesktop::RunFor(std::chrono::milliseconds duration,
                             const std::function<bool()>& done) {
  Clock::time_point end = Clock::now() + duration;
  for (;;) {
    ProcessPendingEvents();
    Clock::time_point now = Clock::now();
    if (now >= end || platform::StopRequested() || (done && done())) return;
    if (nimbo_) {
      try {
        tick_watch_.WaitOn(window::TickWatch(*nimbo_));
      } catch (const platform::FileError&) {
        // Without a watch the timer alone runs the ticks.
      }
    }
    Clock::time_point wake =
        std::min(end, std::max(next_tick_, now + std::chrono::microseconds(100)));
    if (tick_watch_.Rest(std::chrono::ceil<std::chrono::milliseconds>(wake - now))) {
      next_tick_ = Clock::now();
    }
  }
}

void HeadlessDesktop::Add(const desktop::TrayIconRecord&) { tray_icon_shown_ = true; }
void HeadlessDesktop::Delete(const desktop::TrayIconRecord&) { tray_icon_shown_ = false; }

}  // namespace ui_headless
