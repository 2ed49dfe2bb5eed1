/*
 * Checks the arguments of a shell command and returns a Call that sends it to the engine. Where
 * AnswersHere expects a reply, Ask empties this tool's inbox, sends, and polls until an answer
 * comes or the wait runs out. Other commands return right after sending, so their exit status
 * tells nothing of their effect.
 */
#include "shell_command.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "base/text.h"
#include "engine/shell_control.h"
#include "messaging/console.h"
#include "messaging/shell_commands.h"
#include "messaging_command.h"

namespace orv_tool {
namespace {

// ShellUsage writes this number out in its text; change both together.
constexpr int kDefaultWaitMs = 5000;
constexpr auto kLookEvery = std::chrono::milliseconds(50);

int CommandNumber(const std::string& word) {
  // Zero means that the word is no command name, and it is then tried as a number. Numbers are
  // compared as text, so "7" matches but "07" does not.
  if (int number = messaging::ShellCommandNumber(word)) return number;
  for (int number = 1; number <= messaging::kShellCommandCount; ++number) {
    if (word == std::to_string(number)) return number;
  }
  throw UsageError("unknown shell command '" + word + "'", ShellUsage());
}

// Whether the engine answers this tool's inbox (see engine/shell_control.h).
bool AnswersHere(int command, const std::string& parameter) {
  // Command 7 is awaited only with no parameter or with this tool's application name in any letter
  // case. With another parameter Ask returns without waiting.
  if (command == 7) {
    return parameter.empty() || text::EqualsIgnoreCase(parameter, engine::kShellApplication);
  }
  return command == 4 || command == 8;
}

// An empty string means that nothing was received; both loops in Ask rely on this.
std::string Receive(messaging::Io& io) {
  return messaging::ConsoleReceive(io, engine::kShellApplication, messaging::kInterface);
}

// Sends the command and, for one that answers this tool, prints the answer.
int Ask(int command, const std::string& parameter, int wait_ms, Context& context,
        std::ostream& out) {
  RequirePostOffice(context);
  messaging::Io& io = context.computer.io;
  bool answers = AnswersHere(command, parameter);
  // Answers that came after an earlier call gave up would be taken for this one's. The first
  // look also names the inbox in C:\Pathbook, where the engine finds it.
  if (answers) {
    while (!Receive(io).empty()) {
    }
  }
  messaging::ConsoleShellCommand(io, engine::kShellApplication, "", command, parameter);
  if (!answers) return 0;
  // The inbox is looked at before the deadline is checked, so even "--wait 0" looks once after
  // sending.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    std::string answer = Receive(io);
    if (!answer.empty()) {
      // Each search starts again at the front, so "\r\r\n" shrinks to "\r\n" and then to "\n".
      for (size_t at; (at = answer.find("\r\n")) != std::string::npos;) answer.replace(at, 2, "\n");
      out << answer << (answer.ends_with('\n') ? "" : "\n");
      return 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kLookEvery);
  }
  // The command has already been sent and may still take effect. An answer that arrives later is
  // discarded by the next call that waits for one.
  throw Failure("no answer came within " + std::to_string(wait_ms) +
                " ms: the engine may not be running (orv engine)");
}

}  // namespace

std::string ShellUsage() {
  std::string usage =
      "usage: orv [--prefix DIR] shell [--wait MS] COMMAND [PARAMETER]\n"
      "  COMMAND, by number or name:";
  for (int number = 1; number <= messaging::kShellCommandCount; ++number) {
    usage += std::string(number == 1 ? " " : ", ") + std::to_string(number) + " " +
             messaging::kShellCommands[number - 1].name;
  }
  return usage + "\n  (waits MS milliseconds, 5000 unless given, for an answer and prints it)";
}

Call PrepareShell(const std::vector<std::string>& args_in) {
  std::vector<std::string> args = args_in;
  int wait_ms = kDefaultWaitMs;
  // Recognised only in front of the COMMAND. Both words are then erased, which leaves the COMMAND
  // at args[0] for the checks below.
  if (!args.empty() && args[0] == "--wait") {
    if (args.size() < 2) throw UsageError("--wait needs milliseconds", ShellUsage());
    wait_ms = ParseWholeNumber(args[1], "MS", ShellUsage());
    if (wait_ms < 0) throw UsageError("MS must not be negative", ShellUsage());
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty() || args.size() > 2) {
    throw UsageError("shell takes a COMMAND and at most one PARAMETER", ShellUsage());
  }
  int command = CommandNumber(args[0]);
  std::string parameter = args.size() == 2 ? args[1] : "";
  return [wait_ms, command, parameter](Context& context, std::ostream& out, std::ostream&) {
    return Ask(command, parameter, wait_ms, context, out);
  };
}

}  // namespace orv_tool
