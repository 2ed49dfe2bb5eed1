// The desktop of a node without a display: the receive timer runs on the real clock whenever
// events are let run, message boxes are answered from a queue of planned answers (else their
// default) and written to a stream, and the tray icon is only kept track of.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>

#include "nimbo/tray.h"
#include "platform/desktop.h"
#include "platform/folder_watch.h"
#include "platform/process_lock.h"
#include "nimbo/nimbo.h"

namespace ui_headless {

class HeadlessDesktop final : public platform::Desktop, public desktop::TrayShell {
 public:
  explicit HeadlessDesktop(std::ostream& boxes_out) : boxes_out_(boxes_out) {}

  // The program whose timer this desktop drives; set once it exists.
  void Attach(window::Nimbo& nimbo) { nimbo_ = &nimbo; }

  platform::MessageAnswer ShowMessageBox(const platform::MessageBox& box) override;
  // Runs the receive timer's tick when it is due.
  void ProcessPendingEvents() override;
  // Says which folder a desktop would show.
  bool OpenFolder(const std::string& host_path) override;
  // Lets the program run for the duration, or until `done` comes true: ticks as they fall due,
  // and at once when the inbox changes, resting in between.
  void RunFor(std::chrono::milliseconds duration, const std::function<bool()>& done = {});

  void Add(const desktop::TrayIconRecord& record) override;
  void Delete(const desktop::TrayIconRecord& record) override;
  bool tray_icon_shown() const { return tray_icon_shown_; }

  std::deque<platform::MessageAnswer> answers;
  // What a tick must hold while it runs, when anything (the responder's turn at the inbox); a
  // tick that cannot have it now is tried again a little later.
  std::function<std::optional<platform::ProcessLock>()> tick_turn;

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& boxes_out_;
  window::Nimbo* nimbo_ = nullptr;
  Clock::time_point next_tick_ = Clock::now();
  platform::FolderWatch tick_watch_;
  bool tray_icon_shown_ = false;
};

}  // namespace ui_headless
