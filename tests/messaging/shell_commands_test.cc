// Control commands for the message engine.
#include "messaging/shell_commands.h"

#include <gtest/gtest.h>

#include "messaging/console.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// Commands 1, 5, 6, 7 and 9 carry the parameter after a comma, 2, 3 and 4 ignore it, and 8 uses
// the application's name instead. Numbers outside 1 to 9, tried here with 0 and 10, give an empty
// text.
TEST(ShellCommandsTest, EachNumberHasItsText) {
  struct Case {
    int command;
    const char* text;
  } cases[] = {
      {1, "Shell: IP,10.0.0.1"},
      {2, "Shell: Please synchronize"},
      {3, "Shell: Send ID"},
      {4, "Shell: Send ID List"},
      {5, "Shell: ID,10.0.0.1"},
      {6, "Shell: Remove,10.0.0.1"},
      {7, "Shell: Status,10.0.0.1"},
      {8, "Shell: Return, Nimbo: Echo reply"},
      {9, "Shell: ORV Plug,10.0.0.1"},
      {0, ""},
      {10, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messaging::ShellCommandText("Nimbo", c.command, "10.0.0.1"), c.text) << c.command;
  }
}

TEST(ShellCommandsTest, GoesToTheEngineHereAndIsLogged) {
  TempPrefix p;
  p.os().CreateFolders("C:\\Net");
  p.Write("C:\\Pathbook",
          "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nORVC PO Input=C:\\Net\\PO.POF\r\n");
  p.Write("C:\\STATUS", "Local ID=PC1\r\n");
  messaging::ConsoleStartLog(p.io(), false);
  messaging::ConsoleShellCommand(p.io(), "Nimbo", "0.0.0.0", 8, "unused");
  // A number without a text is not held back: 42 still queues an envelope, whose DO line is empty.
  messaging::ConsoleShellCommand(p.io(), "Nimbo", "PC1", 42, "x");
  std::string header = "--- Entry by CFP Default on 11-12-2005 19:16:05.5703125\r\n";
  EXPECT_EQ(p.Read("C:\\Net\\PO.POF"),
            header + "SET SOURCE = PC1\r\nDO Shell: Return, Nimbo: Echo reply\r\n" + header +
                "SET SOURCE = PC1\r\nDO \r\n");
  std::vector<std::string> log = p.LogMessages("Console_use.log");
  EXPECT_EQ(std::vector<std::string>(log.begin() + 5, log.begin() + 10),
            (std::vector<std::string>{
                "Converted control command; output = [Shell: Return, Nimbo: Echo reply]",
                "AppName = Nimbo", "SourceComputer = PC1", "Command = 8", "Parameter = unused"}));
}

}  // namespace
