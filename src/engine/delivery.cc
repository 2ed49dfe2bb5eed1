#include "engine/delivery.h"

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/remote_files.h"
#include "engine/search_service.h"
#include "engine/transfer_service.h"
#include "interface_files/queue.h"
#include "status/registry.h"

namespace engine {
namespace {

constexpr int kMessagesPerRound = 50;

bool ValidApplicationName(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The inbox of an application, as the program itself finds it (stored when missing).
std::string InboxOf(Engine& engine, const std::string& app) {
  std::string key = app + " interface";
  std::string inbox = Pathbook(engine, key);
  if (inbox.empty()) {
    inbox = "C:\\ORV\\" + app + "\\" + app + ".interface.POF";
    databank::Set(engine.pc.db, databank::kPathbook, key, inbox);
  }
  return inbox;
}

// Starts a registered application that does not run, without waiting for it.
void Open(Engine& engine, const std::string& app) {
  if (text::EqualsIgnoreCase(app, "Trawlix")) return;  // the search service runs in the engine
  status::Status& st = engine.pc.status;
  if (!ValidApplicationName(app) || status::IsRunning(st, app)) return;
  if (!status::IsInstalled(st, app)) {
    LogEngine(engine, "Cannot open [" + app + "]: not installed");
    return;
  }
  LogEngine(engine, "Opening [" + app + "]");
  status::RunApplication(st, app, 4);
}

}  // namespace

void Route(Engine& engine, const std::string& source, const std::string& text_in) {
  std::string upper = text::Upper(text_in.substr(0, 9));
  if (upper.starts_with("OPEN: ")) {
    Open(engine, std::string(text::Trim(text_in.substr(6))));
  } else if (text_in.starts_with("Trawlix: ")) {
    Search(engine, source, text_in.substr(9));
  } else if (text_in.starts_with("User: ")) {
    LogEngine(engine, "Message for the user from [" + source + "]: " + text_in.substr(6));
  } else if (text_in.starts_with("Shell: ")) {
    LogEngine(engine, "Shell command from [" + source + "]: " + text_in.substr(7));
  } else {
    size_t colon = text_in.find(": ");
    std::string app = colon == std::string::npos ? std::string{} : text_in.substr(0, colon);
    if (!ValidApplicationName(app)) {
      LogEngine(engine, "Dropped a text without an address from [" + source + "]: [" +
                            text_in.substr(0, 200) + "]");
      return;
    }
    interface_files::WriteEntry(engine.pc.files, InboxOf(engine, app),
                                "SET SOURCE = " + source + "\r\n" + text_in.substr(colon + 2));
  }
}

bool ReceiveSpool(Engine& engine) {
  std::vector<std::string> waiting = engine.spool.Waiting();
  int handled = 0;
  for (const std::string& name : waiting) {
    if (handled++ == kMessagesPerRound) break;
    std::string problem;
    std::optional<SpoolMessage> message = engine.spool.Read(name, problem);
    if (!message) {
      LogEngine(engine, "Dropped spool message [" + name + "]: " + problem);
    } else if (message->kind == "text") {
      Route(engine, message->from, message->body);
    } else if (message->kind == "post") {
      ApplyPost(engine, *message);
    } else if (message->kind == "fetch") {
      ServeFetch(engine, *message);
    } else if (message->kind == "file" || message->kind == "refused" || message->kind == "answer") {
      ReceiveTransfer(engine, *message);
    } else if (message->kind == "store" || message->kind == "delete" || message->kind == "list") {
      ServeRemote(engine, *message);
    } else {
      LogEngine(engine,
                "Dropped spool message [" + name + "] of unknown kind [" + message->kind + "]");
    }
    engine.spool.Remove(name);
  }
  return !waiting.empty();
}

}  // namespace engine
