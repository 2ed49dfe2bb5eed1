// nimbo: the search program of an ORV computer. With --headless it runs the window's model
// without a display, driven by commands on standard input; with --serve it only answers the other
// computers until it is told to stop.
#include <iostream>
#include <optional>
#include <string>

#include "common/command_line.h"
#include "common/program_host.h"
#include "node/computer.h"
#include "platform/file_size_limit.h"
#include "platform/prefix.h"
#include "platform/stop_signals.h"
#include "headless_common/command_line.h"
#include "nimbo_headless/commands.h"
#include "nimbo_headless/headless_desktop.h"
#include "nimbo/inbox_turn.h"
#include "nimbo/lifecycle.h"
#include "nimbo/startup.h"
#include "window_main.h"

namespace {

constexpr const char* kProgramFolder = "C:\\ORV\\Nimbo";
constexpr const char* kUsage =
    "usage: nimbo [--prefix DIR] [--search CATEGORY] [--screenshot FILE]  the window\n"
    "       nimbo --headless [--serve] [--prefix DIR]                    without a display";

int Serve(window::Nimbo& nimbo, ui_headless::HeadlessDesktop& desktop) {
  // The desktop wakes for the ticks, the inbox and a stop signal: nothing else needs a look.
  while (!platform::StopRequested()) desktop.RunFor(std::chrono::minutes(1));
  window::UnloadWindow(nimbo);
  return 0;
}

// A window whose mark cannot be made (a prefix it may not write) still opens.
std::optional<platform::ProcessLock> MarkWindowOpen(platform::Os& os) {
  try {
    return window::MarkWindowOpen(os);
  } catch (const platform::FileError& e) {
    std::cerr << "nimbo: searches from a terminal are not kept away: " << e.shown() << '\n';
    return std::nullopt;
  }
}

int Interact(window::Nimbo& nimbo, ui_headless::HeadlessDesktop& desktop) {
  bool quit = ui_headless::RunCommandLoop(std::cin, std::cout, [&](const std::string& line) {
    return ui_headless::RunCommand(nimbo, desktop, line, std::cout, std::cerr);
  });
  if (!quit) window::UnloadWindow(nimbo);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::CatchStopSignals();
  platform::LetWritesFailAtTheFileSizeLimit();
  CommandLine command_line("nimbo", kUsage);
  command_line.AddOption(
      {"serve", "With --headless: only answer the other computers until stopped."});
  command_line.AddOption(
      {"search", "Select the category in the window and search for it.", "CATEGORY"});
  command_line.AddOption(
      {"screenshot", "Save a picture of the window into FILE once the answers came, then close.",
       "FILE"});
  if (std::optional<int> status = command_line.Parse(argc, argv)) return *status;
  bool headless = command_line.IsSet("headless");
  WindowOptions window_options{command_line.Value("search"), command_line.Value("screenshot")};
  if (command_line.IsSet("serve") && !headless) {
    return command_line.UsageError("--serve needs --headless");
  }
  if (headless && (window_options.search || window_options.screenshot)) {
    return command_line.UsageError("--search and --screenshot need the window, not --headless");
  }
  if (!headless && !DisplayPresent(platform::Environment::Process())) {
    return command_line.UsageError("there is no display for the window; run it with --headless");
  }
  try {
    ProgramHost host(command_line.Value("prefix"), "nimbo", kProgramFolder);
    std::optional<platform::ProcessLock> window_mark =
        command_line.IsSet("serve") ? std::nullopt : MarkWindowOpen(host.os);
    if (!headless) return RunWindow(argc, argv, host.os, window_options);
    node::Computer computer(host.os);
    ui_headless::HeadlessDesktop desktop(std::cerr);
    // From the first tick on, which runs while the window loads: a responder that the engine
    // starts in the middle of a terminal's search must not take its answers either.
    if (command_line.IsSet("serve")) {
      desktop.tick_turn = [&] { return window::TakeTickTurn(host.os); };
    }
    host.os.SetDesktop(desktop);
    window::Nimbo nimbo(computer, desktop);
    desktop.Attach(nimbo);
    window::LoadWindow(nimbo);
    return command_line.IsSet("serve") ? Serve(nimbo, desktop) : Interact(nimbo, desktop);
  } catch (const std::system_error& e) {
    std::cerr << "nimbo: " << platform::ShownText(e) << '\n';
    return 1;
  }
}
