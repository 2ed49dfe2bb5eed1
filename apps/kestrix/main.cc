// kestrix: the organizer of the files an ORV computer shares and the manager of its transfers,
// registered as "KSX". With --headless it runs without a display, driven by commands on standard
// input.
#include <iostream>
#include <optional>
#include <string>

#include "kestrix/kestrix.h"
#include "kestrix/lifecycle.h"
#include "kestrix_headless/commands.h"
#include "platform/stop_signals.h"
#include "ui_headless/command_line.h"
#include "window_main.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrix [--prefix DIR] [--screenshot FILE]  the window\n"
    "       kestrix --headless [--prefix DIR]          without a display, commands on stdin";

struct Options {
  bool headless = false;
  std::optional<std::string> prefix;
  WindowOptions window;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--prefix" && i + 1 < argc) {
      options.prefix = argv[++i];
    } else if (arg.starts_with("--prefix=")) {
      options.prefix = arg.substr(9);
    } else if (arg == "--screenshot" && i + 1 < argc) {
      options.window.screenshot = argv[++i];
    } else {
      std::cerr << "kestrix: unknown argument '" << arg << "'\n" << kUsage << '\n';
      return std::nullopt;
    }
  }
  if (options.headless && options.window.screenshot) {
    std::cerr << "kestrix: --screenshot needs the window, not --headless\n" << kUsage << '\n';
    return std::nullopt;
  }
  return options;
}

int Interact(kestrix::Kestrix& kestrix) {
  bool quit = ui_headless::RunCommandLoop(std::cin, std::cout, [&](const std::string& line) {
    return kestrix_headless::RunCommand(kestrix, line, std::cout, std::cerr);
  });
  if (!quit) kestrix::CloseKestrix(kestrix);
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
        kestrix::kProgramFolder, clock, environment);
    os.CreateFolders(kestrix::kProgramFolder);
    if (!options->headless) {
      bool display = !environment.Get("DISPLAY").empty() ||
                     !environment.Get("WAYLAND_DISPLAY").empty() ||
                     !environment.Get("QT_QPA_PLATFORM").empty();
      if (!display) {
        std::cerr << "kestrix: there is no display for the window; run it with --headless\n"
                  << kUsage << '\n';
        return 2;
      }
      options->window.window_state = environment.Get("ORV_WINDOW_STATE");
      return RunWindow(argc, argv, os, options->window);
    }
    node::Computer computer(os);
    kestrix::Kestrix kestrix(computer);
    kestrix::StartKestrix(kestrix);
    return Interact(kestrix);
  } catch (const std::system_error& e) {
    std::cerr << "kestrix: " << platform::ShownText(e) << '\n';
    return 1;
  }
}
