// kestrix: the organizer of the files an ORV computer shares and the manager of its transfers,
// registered as "KSX". With --headless it runs without a display, driven by commands on standard
// input.
#include <iostream>
#include <optional>
#include <string>

#include "common/command_line.h"
#include "common/program_host.h"
#include "kestrix/kestrix.h"
#include "kestrix/lifecycle.h"
#include "kestrix_headless/commands.h"
#include "platform/file_size_limit.h"
#include "platform/prefix.h"
#include "platform/stop_signals.h"
#include "headless_common/command_line.h"
#include "window_main.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrix [--prefix DIR] [--screenshot FILE]  the window\n"
    "       kestrix --headless [--prefix DIR]          without a display, commands on stdin";

// Each line goes to RunCommand, whose result goes back to the loop. Kestrix is closed here only
// when the loop ends without reporting a quit. The status is 0 either way, whatever the single
// commands did.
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
  platform::LetWritesFailAtTheFileSizeLimit();
  CommandLine command_line("kestrix", kUsage);
  command_line.AddOption({"screenshot",
                          "Save a picture of the Organizer into FILE once it is drawn, then close.",
                          "FILE"});
  // Tests whether there is a status, not its value: the 0 that --help gives ends the program too.
  if (std::optional<int> status = command_line.Parse(argc, argv)) return *status;
  bool headless = command_line.IsSet("headless");
  WindowOptions window_options;
  window_options.screenshot = command_line.Value("screenshot");
  if (headless && window_options.screenshot) {
    return command_line.UsageError("--screenshot needs the window, not --headless");
  }
  // Asks the process's own environment because the host does not exist yet: building it can make
  // folders, and a usage error is to be told before that.
  if (!headless && !DisplayPresent(platform::Environment::Process())) {
    return command_line.UsageError("there is no display for the window; run it with --headless");
  }
  try {
    ProgramHost host(command_line.Value("prefix"), "kestrix", kestrix::kProgramFolder);
    // The window leaves here, before the objects below are made, since RunWindow builds its own
    // Computer and Kestrix on host.os.
    if (!headless) {
      window_options.window_state = host.environment.Get("ORV_WINDOW_STATE");
      return RunWindow(argc, argv, host.os, window_options);
    }
    // Each object is built on the one before it, so the order of declaration matters: on the way
    // out Kestrix goes first, then the computer, then the host.
    node::Computer computer(host.os);
    kestrix::Kestrix kestrix(computer);
    kestrix::StartKestrix(kestrix);
    return Interact(kestrix);
  } catch (const std::system_error& e) {
    std::cerr << "kestrix: " << platform::ShownText(e) << '\n';
    return 1;
  }
}
