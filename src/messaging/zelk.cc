/*
 * Builds ZELK messages and puts each into the interface directory as a new file. ZelkPost sets the
 * header lines before the text and serves the other senders, except ZelkDisconnect, which writes
 * its single line directly. The directory is looked up on first need and kept in the Zelk state,
 * as is the source of the last receive, which a post with an empty target answers. Sending gives
 * false when no directory is known, while a file error other than a taken name is thrown on to the
 * caller.
 */
#include "messaging/zelk.h"

#include "base/text.h"
#include "databank/entries.h"
#include "databank/numbered_names.h"
#include "databank/paths.h"
#include "interface_files/queue.h"
#include "interface_files/use_log.h"
#include "messaging/console.h"

namespace messaging {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Writes the text as one entry into a new numbered message file. Files are created exclusively,
// so two writers that pick the same number at once each get a file of their own.
bool WriteMessageFile(Zelk& zelk, std::string_view text) {
  if (zelk.ZelkDirectory.empty()) {
    LogZelk(zelk, " No ZELK interface directory in C:\\Pathbook (ZELK_COMM): nothing sent");
    return false;
  }
  // The added separator stays in the state, so later messages find it already there.
  if (!text::EndsWith(zelk.ZelkDirectory, "\\")) zelk.ZelkDirectory += "\\";
  platform::Os& os = zelk.io.os;
  for (;;) {
    std::string name = databank::FreeNumberedName(zelk.io.db, zelk.ZelkDirectory);
    try {
      // Creating the empty file claims the number before the text is written; a writer that comes
      // second goes round and asks for another name.
      platform::File created = os.CreateNew(name);
      os.Close(created);
    } catch (const platform::FileError& e) {
      if (e.code() == std::errc::file_exists) continue;
      throw;
    }
    interface_files::WriteEntry(zelk.io.files, name, text);
    return true;
  }
}

}  // namespace

void LogZelk(Zelk& zelk, std::string_view message) {
  if (zelk.ZelkLogging) interface_files::WriteLog(zelk.io.files, "ZELK_use.log", message);
}

// The functions here call this only while the directory is empty, so a missing entry is looked up
// again at the next message, whereas a found one is kept even if the Pathbook changes.
void ZelkLocate(Zelk& zelk) {
  zelk.ZelkDirectory = databank::Query(zelk.io.db, databank::kPathbook, "ZELK_COMM");
  LogZelk(zelk, "Located ZELK interface directory at [" + zelk.ZelkDirectory + "]");
  LogZelk(zelk, "");
}

bool ZelkPost(Zelk& zelk, std::string_view sending_process, std::string& process, int type,
              std::string_view target, std::string_view text) {
  if (zelk.ZelkDirectory.empty()) ZelkLocate(zelk);
  LogZelk(zelk, "Supposed to send text [" + std::string(text) + "]");
  LogZelk(zelk, " ProcessName = [" + std::string(sending_process) + "]");
  LogZelk(zelk, " ToProcess = [" + process + "]");
  LogZelk(zelk, " ToProcessType = [" + std::to_string(type) + "]");
  LogZelk(zelk, " TargetComputer = [" + std::string(target) + "]");

  std::string message;
  // The lowered copy serves only to recognise the markers, so "[DON'T]" counts too; the ToName
  // line keeps the caller's spelling.
  std::string lower_target = Lower(target);
  if (lower_target.empty()) {
    message += "ToName " + zelk.ZelkLastSource + "\r\n";
    LogZelk(zelk, " ToName set to source of last recieve!");
  } else if (lower_target == "[don't]" || lower_target == "[don't!]") {
    LogZelk(zelk, " ToName excluded!");
  } else {
    message += "ToName " + std::string(target) + "\r\n";
    LogZelk(zelk, " ToName set to [ToName " + std::string(target) + "]");
  }

  std::string process_line;
  switch (type) {
    case kNoProcess:
      process.clear();
      LogZelk(zelk, " ToProcess excluded!");
      break;
    case kPathbookProcess:
      // The caller's string is overwritten with the finished line. Passing it in again would wrap
      // it twice, so a repeated call needs the bare name anew.
      process = "ToPathbook " + process + " interface\r\n";
      process_line = process;
      LogZelk(zelk, " ToProcess set to standard Pathbook interface for [" + process + "]");
      break;
    case kZelkProcess:
      process = "ToProcess " + process + "\r\n";
      process_line = process;
      LogZelk(zelk, " ToProcess set to standard ZELK interface for [" + process + "]");
      break;
    default:
      // For any other type the caller supplies the whole header line; only the message gets the
      // line end, and the caller's string is unchanged.
      process_line = process + "\r\n";
      LogZelk(zelk, " ToProcess left alone");
  }

  if (!sending_process.empty()) {
    std::string line = "FromPathbook \"" + std::string(sending_process) + " interface\"";
    message += line + "\r\n";
    LogZelk(zelk, " SourceProcess set to [" + line + "]");
  } else {
    LogZelk(zelk, " SourceProcess excluded!");
  }
  // From "App" to the Pathbook process "Mail" on "hostB", the lines before the text are: ToName
  // hostB, then FromPathbook "App interface", then ToPathbook Mail interface.
  message += process_line;
  message += std::string(text) + "\r\n";

  if (!WriteMessageFile(zelk, message)) return false;
  LogZelk(zelk, " Text sent");
  return true;
}

bool ZelkSendText(Zelk& zelk, std::string_view sending_process, std::string& process, int type,
                  std::string_view target, std::string_view text) {
  std::string quoted = "\"\"" + std::string(text);
  bool sent = ZelkPost(zelk, sending_process, process, type, target, quoted);
  // ZelkPost may have rewritten process by now, so the records below show the header line and not
  // the name passed in.
  LogZelk(zelk, "Sent text [" + quoted + "]");
  LogZelk(zelk, " ProcessName = [" + std::string(sending_process) + "]");
  LogZelk(zelk, " ToProcess = [" + process + "]");
  LogZelk(zelk, " ToProcessType = [" + std::to_string(type) + "]");
  LogZelk(zelk, " TargetComputer = [" + std::string(target) + "]");
  return sent;
}

bool ZelkDisplay(Zelk& zelk, std::string_view computer, std::string_view text) {
  std::string process;
  bool sent = ZelkPost(zelk, "", process, kNoProcess, computer, text);
  LogZelk(zelk, "Displaying [" + std::string(text) + "] on [" + std::string(computer) + "]");
  return sent;
}

bool ZelkDisconnect(Zelk& zelk, std::string_view name) {
  if (zelk.ZelkDirectory.empty()) ZelkLocate(zelk);
  bool sent = WriteMessageFile(zelk, "DisconnectName " + std::string(name));
  LogZelk(zelk, "Disconected [" + std::string(name) + "]");
  return sent;
}

std::string ZelkReceive(Zelk& zelk, std::string_view application) {
  std::string text = ConsoleReceive(zelk.io, application, kInterface);
  // Kept apart from LastSourceComputer, which another ConsoleReceive may change before the answer
  // is posted.
  zelk.ZelkLastSource = zelk.io.LastSourceComputer;
  return text;
}

void ZelkStartLog(Zelk& zelk, bool keep_old) {
  interface_files::ResetLogFile(zelk.io.files, "ZELK_use.log", keep_old);
  zelk.ZelkLogging = true;
}

}  // namespace messaging
