#include "engine/delivery.h"

#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "engine/dead_messages.h"
#include "engine/engine.h"
#include "engine/inbox_delivery.h"
#include "engine/remote_files.h"
#include "engine/search_service.h"
#include "engine/shell_control.h"
#include "engine/started_programs.h"
#include "engine/transfer_service.h"
#include "interface_files/queue.h"
#include "status/registry.h"
#include "transfers/user_messages.h"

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

// The inbox of an application, as the program itself finds it: named in the Pathbook, or else in
// the folder of the program installed in the registry (stored then). A name that is neither, or a
// folder of the system that holds no application (the engine's own among them), has none, so a
// text for it makes no file, folder or key.
std::optional<std::string> InboxOf(Engine& engine, const std::string& app) {
  std::string key = app + " interface";
  std::string inbox = Pathbook(engine, key);
  if (!inbox.empty()) return inbox;
  status::Status& st = engine.pc.status;
  if (text::EqualsIgnoreCase(app, kEngineApplication) || !status::IsInstalled(st, app)) {
    return std::nullopt;
  }
  std::string program = status::GetRunPath(st, app);
  size_t folder_end = program.find_last_of('\\');
  if (folder_end == std::string::npos) return std::nullopt;
  std::string program_folder = program.substr(0, folder_end);
  std::optional<platform::FileInfo> folder = engine.pc.os.Stat(program_folder);
  if (!folder || !folder->is_folder) return std::nullopt;
  inbox = program_folder + "\\" + app + ".interface.POF";
  databank::Set(engine.pc.db, databank::kPathbook, key, inbox);
  return inbox;
}

// Hands a message on; gives why it cannot be delivered, or an empty text.
std::string Deliver(Engine& engine, const SpoolMessage& message) {
  switch (message.kind) {
    case MessageKind::kText:
      return Route(engine, message.from, message.body, From::kAnotherNode, message.id);
    case MessageKind::kPost:
      ApplyPost(engine, message);
      break;
    case MessageKind::kFetch:
      ServeFetch(engine, message);
      break;
    case MessageKind::kChunk:
    case MessageKind::kRefused:
    case MessageKind::kAnswer:
      ReceiveTransfer(engine, message);
      break;
    case MessageKind::kStore:
    case MessageKind::kDelete:
    case MessageKind::kList:
      ServeRemote(engine, message);
      break;
  }
  return {};
}

enum class Outcome { kDelivered, kTryAgain, kTransportDown, kWaitsForApplication, kDead };
struct Attempt {
  Outcome outcome;
  std::string why;  // why it is dead
};

// A failure that may pass (a full disk) is tried again in later rounds, a few times. A message
// applied before (handed out again after the engine was stopped before settling it) is not
// applied again.
Attempt TryToDeliver(Engine& engine, const std::string& name) {
  try {
    std::string problem;
    std::optional<SpoolMessage> message = engine.transport.Read(name, problem);
    if (!message) return {Outcome::kDead, problem};
    if (message->id.empty() || !engine.applied.Contains(message->id)) {
      std::string why = Deliver(engine, *message);
      if (!why.empty()) return {Outcome::kDead, why};
      if (!message->id.empty()) engine.applied.Record(message->id);
    }
    engine.delivery.failing.erase(name);
    return {Outcome::kDelivered, {}};
  } catch (const TransportUnavailable& e) {
    LogEngine(engine, "Spool message [" + name + "] waits for the transport: " + e.what());
    return {Outcome::kTransportDown, {}};
  } catch (const InboxFull&) {
    return {Outcome::kWaitsForApplication, {}};
  } catch (const MessageTooBig& e) {
    // What its handling sends back (an echo of what came) would be as big again on every try.
    engine.delivery.failing.erase(name);
    return {Outcome::kDead, e.what()};
  } catch (const std::exception& e) {
    int tries = ++engine.delivery.failing[name];
    LogEngine(engine, "Spool message [" + name + "] failed (try " + std::to_string(tries) +
                          "): " + e.what());
    if (tries < kAttemptsBeforeSettingAside) return {Outcome::kTryAgain, {}};
    engine.delivery.failing.erase(name);
    return {Outcome::kDead, "failed " + std::to_string(tries) + " times, last: " + e.what()};
  }
}

// Settles a message that was handled, or sets it aside.
void Settle(Engine& engine, const std::string& name, const Attempt& attempt) {
  if (attempt.outcome == Outcome::kDelivered) {
    engine.transport.Remove(name);
    return;
  }
  engine.transport.SetAside(name);
  ++engine.messages_set_aside;
  LogEngine(engine, "Set aside spool message [" + name + "] as dead: " + attempt.why);
  for (const std::string& dropped : KeepNewestDead(engine.pc.os, engine.transport.DeadFolder())) {
    LogEngine(engine, "Dropped the dead message [" + dropped + "]: the oldest go beyond " +
                          std::to_string(kDeadMessagesKept) + " messages or " +
                          std::to_string(kDeadMessageBytesKept >> 20) + " MiB");
  }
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
  StartRegisteredProgram(engine, app, 4);
}

}  // namespace

std::string Route(Engine& engine, const std::string& source, const std::string& text_in, From from,
                  const std::string& id) {
  std::string upper = text::Upper(text_in.substr(0, 9));
  if (upper.starts_with("OPEN: ")) {
    Open(engine, std::string(text::Trim(text_in.substr(6))));
  } else if (text_in.starts_with("Trawlix: ")) {
    Search(engine, source, text_in.substr(9));
  } else if (text_in.starts_with("User: ")) {
    LogEngine(engine, "Message for the user from [" + source + "]: " + text_in.substr(6));
    transfers::KeepUserMessage(engine.pc, source, text_in.substr(6));
  } else if (text_in.starts_with("Shell: ")) {
    if (from == From::kThisComputer) {
      ShellCommand(engine, source, text_in.substr(7));
    } else {
      LogEngine(engine, "Refused a shell command from another node [" + source +
                            "]: " + text_in.substr(7, 200));
    }
  } else {
    return DeliverToApplication(engine, source, text_in, id);
  }
  return {};
}

std::string DeliverToApplication(Engine& engine, const std::string& source, const std::string& text,
                                 const std::string& id) {
  size_t colon = text.find(": ");
  std::string app = colon == std::string::npos ? std::string{} : text.substr(0, colon);
  if (!ValidApplicationName(app)) return "no address";
  std::optional<std::string> inbox = InboxOf(engine, app);
  if (!inbox) return "no inbox for [" + app + "] here";
  AppendToInbox(engine, *inbox, "SET SOURCE = " + source + "\r\n" + text.substr(colon + 2), id);
  return {};
}

bool ReceiveSpool(Engine& engine) {
  DeliveryState& delivery = engine.delivery;
  std::vector<std::pair<std::string, std::string>> waiting;
  for (const std::string& name : engine.transport.Waiting()) {
    if (!delivery.passed_over.contains(name)) {
      waiting.emplace_back(name, engine.transport.SenderOf(name));
    }
  }
  SenderTurns::Queues queues = SenderTurns::BySender(waiting);
  delivery.turns.KeepOnly(queues);
  delivery.full_inboxes.clear();
  int handled = 0;
  while (!queues.empty() && handled < kMessagesPerRound) {
    std::string sender = delivery.turns.Next(queues);
    std::deque<std::string>& names = queues[sender];
    std::string name = names.front();
    names.pop_front();
    Attempt attempt = TryToDeliver(engine, name);
    if (attempt.outcome == Outcome::kTransportDown) break;
    if (attempt.outcome == Outcome::kWaitsForApplication) {
      // Its sender's later messages wait behind it, in their order.
      queues.erase(sender);
      continue;
    }
    if (names.empty()) queues.erase(sender);
    ++handled;
    if (attempt.outcome == Outcome::kTryAgain) continue;
    delivery.turns.Served(sender);
    try {
      Settle(engine, name, attempt);
    } catch (const std::exception& e) {
      // Handled already, or poison that cannot be moved: never again in this run.
      delivery.passed_over.insert(name);
      LogEngine(engine, "Passing over spool message [" + name + "] from now on: " + e.what());
    }
  }
  RecordDownloadProgress(engine);
  return handled > 0;
}

}  // namespace engine
