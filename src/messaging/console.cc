/*
 * Exchanges text messages through queue files whose paths are kept in the pathbook databank.
 * ConsoleReceive takes the top entry of an application's queue, splits off its source header and
 * remembers the sender in LastSourceComputer, which ConsoleReply then uses as its destination.
 * ConsoleSend puts a source header before a command line and writes it to the post office queue.
 * Logging does nothing until ConsoleStartLog has turned it on.
 */
#include "messaging/console.h"

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "interface_files/queue.h"
#include "interface_files/source_header.h"
#include "interface_files/use_log.h"
#include "status/registry.h"

namespace messaging {
namespace {

void Log(Io& io, std::initializer_list<std::string_view> messages) {
  if (io.ConsoleLogging) interface_files::WriteLog(io.files, "Console_use.log", messages);
}

void Log(Io& io, std::string_view message) {
  Log(io, std::initializer_list<std::string_view>{message});
}

bool MeansThisComputer(std::string_view address) { return address.empty() || address == "0.0.0.0"; }

// The function returned holds io by reference, so it must not outlive it.
interface_files::LocalId LocalIdOf(Io& io) {
  return [&io] { return status::RetrieveLocalID(io.status); };
}

}  // namespace

std::string PostOfficeQueue(Io& io) {
  return databank::Query(io.db, databank::kPathbook, "ORVC PO Input");
}

// Gives one message for each call, or an empty text when there is none. For application "Nimbo"
// and kOutbox the key is "Nimbo outbox". If the pathbook has no path for it, the first call only
// records RunPath\Nimbo.outbox.POF, and later calls read from there.
std::string ConsoleReceive(Io& io, std::string_view application, int kind) {
  std::string word = kind == kOutbox ? "outbox" : "interface";
  std::string key = std::string(application) + " " + word;
  std::string queue = databank::Query(io.db, databank::kPathbook, key);
  if (queue.empty()) {
    databank::Set(
        io.db, databank::kPathbook, key,
        io.db.RunPath + "\\" + std::string(text::Trim(application)) + "." + word + ".POF");
    return {};
  }
  std::optional<platform::FileInfo> info = io.os.Stat(queue);
  if (!info || info->is_folder || info->size == 0) return {};

  std::string entry;
  try {
    entry = interface_files::ReadTopEntry(io.files, queue);
    if (!entry.empty()) interface_files::DeleteTopEntry(io.files, queue);
  } catch (const platform::FileError& e) {
    // The entry stays in the inbox and comes again with the next call, handled once.
    Log(io, std::string("Could not take the top entry of [") + queue + "]: " + e.what());
    return {};
  }

  std::string message;
  if (text::ContainsIgnoreCase(entry, "SET SOURCE")) {
    interface_files::SourcedText split = interface_files::SplitSourceHeader(io.files, LocalIdOf(io), entry);
    io.LastSourceComputer = split.Source;
    message = split.Body;
  } else {
    // An entry without a source header counts as coming from this computer.
    io.LastSourceComputer = "0.0.0.0";
    message = entry;
  }
  // A lone "!" is answered here with "User:!!" and not passed on, so the caller gets an empty
  // text. LastSourceComputer must already be set, as the answer goes there.
  if (text::Trim(message) == "!") {
    ConsoleSend(io, "", io.LastSourceComputer, "User:!!");
    message.clear();
  }
  Log(io, {"Recieved [" + message + "]", " Source = " + io.LastSourceComputer,
           " AppName = " + std::string(application), " AppType = " + std::to_string(kind)});
  return message;
}

std::string ConsoleSend(Io& io, std::string_view source_in, std::string_view destination,
                        std::string_view text_in) {
  std::string source = MeansThisComputer(text::Trim(source_in)) ? status::RetrieveLocalID(io.status)
                                                                : std::string(source_in);
  std::string queue = PostOfficeQueue(io);
  std::string line = MeansThisComputer(destination)
                         ? "DO " + std::string(text_in)
                         : "SENDTO [" + std::string(destination) + "] " + std::string(text_in);
  std::string entry = interface_files::AddSourceHeader(LocalIdOf(io), source, line);
  interface_files::WriteEntry(io.files, queue, entry);
  Log(io, {"Sent [" + entry + "] to [" + queue + "]", " SourceComputer = " + source,
           " ToComputer = " + std::string(destination), " Text = " + std::string(text_in)});
  return source;
}

// Answers the sender of the entry received last, so another ConsoleReceive in between changes
// where the reply goes.
void ConsoleReply(Io& io, std::string_view text) {
  ConsoleSend(io, status::RetrieveLocalID(io.status), io.LastSourceComputer, text);
}

void ConsoleStartLog(Io& io, bool keep_old) {
  interface_files::ResetLogFile(io.files, "Console_use.log", keep_old);
  io.ConsoleLogging = true;
}

}  // namespace messaging
