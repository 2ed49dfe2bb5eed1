// nimbo: the search program of an ORV computer. With --headless it runs the window's model
// without a display, driven by commands on standard input; with --serve it only answers the other
// computers until it is told to stop.
#include <iostream>
#include <optional>
#include <string>

#include "node/computer.h"
#include "platform/stop_signals.h"
#include "ui_headless/command_line.h"
#include "ui_headless/commands.h"
#include "ui_headless/headless_desktop.h"
#include "window/lifecycle.h"
#include "window/startup.h"
#include "window_main.h"

namespace {

constexpr const char* kProgramFolder = "C:\\ORV\\Nimbo";
constexpr const char* kUsage =
    "usage: nimbo [--prefix DIR]                      the window\n"
    "       nimbo --headless [--serve] [--prefix DIR]  without a display\n"
    "       nimbo --search CATEGORY --screenshot FILE [--prefix DIR]";

struct Options {
  bool headless = false;
  bool serve = false;
  std::optional<std::string> prefix;
  WindowOptions window;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--serve") {
      options.serve = true;
    } else if (arg == "--prefix" && i + 1 < argc) {
      options.prefix = argv[++i];
    } else if (arg.starts_with("--prefix=")) {
      options.prefix = arg.substr(9);
    } else if (arg == "--search" && i + 1 < argc) {
      options.window.search = argv[++i];
    } else if (arg == "--screenshot" && i + 1 < argc) {
      options.window.screenshot = argv[++i];
    } else {
      std::cerr << "nimbo: unknown argument '" << arg << "'\n" << kUsage << '\n';
      return std::nullopt;
    }
  }
  return options;
}

int Serve(window::Nimbo& nimbo, ui_headless::HeadlessDesktop& desktop) {
  // The desktop wakes for the ticks, the inbox and a stop signal: nothing else needs a look.
  while (!platform::StopRequested()) desktop.RunFor(std::chrono::minutes(1));
  window::UnloadWindow(nimbo);
  return 0;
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
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  try {
    platform::Environment environment = platform::Environment::Process();
    platform::SystemClock clock;
    platform::Os os(
        platform::Prefix::Open(platform::Prefix::ChooseDir(options->prefix, environment)),
        kProgramFolder, clock, environment);
    os.CreateFolders(kProgramFolder);
    if (!options->headless) {
      bool display = !environment.Get("DISPLAY").empty() ||
                     !environment.Get("WAYLAND_DISPLAY").empty() ||
                     !environment.Get("QT_QPA_PLATFORM").empty();
      if (!display) {
        std::cerr << "nimbo: there is no display for the window; run it with --headless\n"
                  << kUsage << '\n';
        return 2;
      }
      return RunWindow(argc, argv, os, options->window);
    }
    node::Computer computer(os);
    ui_headless::HeadlessDesktop desktop(std::cerr);
    os.SetDesktop(desktop);
    window::Nimbo nimbo(computer, desktop);
    desktop.Attach(nimbo);
    window::LoadWindow(nimbo);
    return options->serve ? Serve(nimbo, desktop) : Interact(nimbo, desktop);
  } catch (const std::system_error& e) {
    std::cerr << "nimbo: " << platform::ShownText(e) << '\n';
    return 1;
  }
}
