#include "engine/post_office.h"

#include <set>
#include <string_view>

#include "base/text.h"
#include "engine/delivery.h"
#include "engine/engine.h"
#include "engine/inbox_delivery.h"
#include "engine/transport/message_format.h"
#include "interface_files/queue.h"
#include "messaging/console.h"

namespace engine {
namespace {

constexpr int kEntriesPerRound = 50;
constexpr size_t kMaxTextBytes = 1024 * 1024;

// An entry's lines joined by " / ", for one line of the log.
std::string OneLine(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " / ");
  return text;
}

constexpr std::string_view kWaitingPrefix = "Waiting for ";

std::string FolderOf(const std::string& queue) {
  return queue.substr(0, queue.find_last_of('\\') + 1);
}

// Carries one entry under the id; gives why it cannot be carried, or an empty text once it is. A
// text larger than the transport carries is set aside at once: no later try can send it.
std::string Carry(Engine& engine, const std::string& entry, const std::string& id) {
  std::optional<Envelope> envelope = ParseEnvelope(entry);
  if (!envelope) return "no envelope";
  if (envelope->text.size() > kMaxTextBytes) return "too big";
  if (envelope->destination.empty() || envelope->destination == "0.0.0.0" ||
      envelope->destination == engine.transport.node()) {
    return Route(engine, envelope->source, envelope->text, From::kThisComputer);
  }
  // The receiver names the sender by the node whose engine carried the text.
  SpoolMessage message{MessageKind::kText, "", {}, envelope->text, id};
  try {
    if (!engine.transport.Send(envelope->destination, std::move(message))) {
      return "no node [" + envelope->destination + "] in the cluster";
    }
  } catch (const MessageTooBig& e) {
    return e.what();
  }
  LogEngine(engine,
            "Carried [" + envelope->text.substr(0, 200) + "] to [" + envelope->destination + "]");
  return {};
}

void SetAside(Engine& engine, const std::string& queue, const std::string& entry,
              const std::string& why) {
  std::string dead = DeadLetterQueue(queue);
  std::string text = text::EndsWith(entry, "\r\n") ? entry.substr(0, entry.size() - 2) : entry;
  interface_files::WriteEntry(engine.pc.files, dead, text);
  ++engine.messages_set_aside;
  LogEngine(engine, "Set aside [" + OneLine(text.substr(0, 200)) + "] in [" + dead + "]: " + why);
}

// The nodes with a waiting queue, found beside the post office at the first call.
std::set<std::string>& WaitingFor(Engine& engine, const std::string& queue) {
  std::optional<std::set<std::string>>& waiting_for = engine.post_office.waiting_for;
  if (!waiting_for) {
    waiting_for.emplace();
    std::string folder = FolderOf(queue);
    for (const std::string& name : engine.pc.os.ListFolder(folder.substr(0, folder.size() - 1))) {
      if (!name.starts_with(kWaitingPrefix) || !name.ends_with(".POF")) continue;
      std::string node =
          name.substr(kWaitingPrefix.size(), name.size() - kWaitingPrefix.size() - 4);
      if (ValidNodeName(node)) waiting_for->insert(node);
    }
  }
  return *waiting_for;
}

// The entry moves, under the id it is carried with, to the node's waiting queue.
void MoveToWaiting(Engine& engine, const std::string& queue, const std::string& node,
                   const std::string& entry) {
  std::string id = engine.carrying.For(entry);
  std::string text = text::EndsWith(entry, "\r\n") ? entry.substr(0, entry.size() - 2) : entry;
  interface_files::WriteEntry(engine.pc.files, WaitingQueue(queue, node), id + "\r\n" + text);
  WaitingFor(engine, queue).insert(node);
}

// Carries the texts waiting for nodes whose quota was full, each node's in their order, until its
// quota is full again; a node's queue goes once it is empty. Gives whether any text went.
bool CarryWaiting(Engine& engine, const std::string& queue) {
  bool carried = false;
  std::set<std::string>& nodes = WaitingFor(engine, queue);
  for (auto node = nodes.begin(); node != nodes.end();) {
    std::string waiting = WaitingQueue(queue, *node);
    bool emptied = false;
    for (int i = 0; i < kEntriesPerRound; ++i) {
      std::string stored = interface_files::ReadTopEntry(engine.pc.files, waiting);
      if (stored.empty()) {
        emptied = true;
        break;
      }
      size_t id_end = stored.find("\r\n");
      std::string entry = stored.substr(id_end + 2);
      std::string why;
      try {
        why = Carry(engine, entry, stored.substr(0, id_end));
      } catch (const QuotaFull&) {
        break;
      } catch (const TransportUnavailable&) {
        throw;
      } catch (const std::exception& e) {
        why = std::string("failed: ") + e.what();
      }
      if (!why.empty()) SetAside(engine, queue, entry, why);
      interface_files::DeleteTopEntry(engine.pc.files, waiting);
      carried = true;
    }
    if (!emptied) {
      ++node;
      continue;
    }
    engine.pc.os.Remove(waiting);
    LogEngine(engine, "The texts that waited for [" + *node + "] have all gone");
    node = nodes.erase(node);
  }
  return carried;
}

}  // namespace

std::string DeadLetterQueue(const std::string& queue) {
  return queue.substr(0, queue.find_last_of('\\') + 1) + "Dead letters.POF";
}

std::optional<Envelope> ParseEnvelope(const std::string& entry_in) {
  std::string entry = entry_in;
  if (text::EndsWith(entry, "\r\n")) entry.resize(entry.size() - 2);
  size_t line_end = entry.find("\r\n");
  if (line_end == std::string::npos) return std::nullopt;
  std::string header = entry.substr(0, line_end);
  size_t equals = header.find('=');
  if (text::Upper(header.substr(0, 10)) != "SET SOURCE" || equals == std::string::npos) {
    return std::nullopt;
  }
  Envelope envelope;
  envelope.source = text::Trim(header.substr(equals + 1));
  std::string line = entry.substr(line_end + 2);
  if (line.starts_with("SENDTO [")) {
    size_t close = line.find("] ");
    if (close == std::string::npos) return std::nullopt;
    envelope.destination = line.substr(8, close - 8);
    envelope.text = line.substr(close + 2);
  } else if (line.starts_with("DO ")) {
    envelope.text = line.substr(3);
  } else {
    return std::nullopt;
  }
  return envelope;
}

std::string WaitingQueue(const std::string& queue, const std::string& node) {
  return FolderOf(queue) + std::string(kWaitingPrefix) + node + ".POF";
}

bool CarryPostOffice(Engine& engine) {
  std::string queue = messaging::PostOfficeQueue(engine.pc.io);
  if (queue.empty()) return false;
  bool carried = CarryWaiting(engine, queue);
  for (int i = 0; i < kEntriesPerRound; ++i) {
    std::string entry = interface_files::ReadTopEntry(engine.pc.files, queue);
    if (entry.empty()) break;
    std::optional<Envelope> envelope = ParseEnvelope(entry);
    std::string why;
    try {
      // A node's texts keep their order: behind those that wait already.
      if (envelope && WaitingFor(engine, queue).contains(envelope->destination)) {
        MoveToWaiting(engine, queue, envelope->destination, entry);
      } else {
        why = Carry(engine, entry, engine.carrying.For(entry));
      }
      engine.post_office.failed_tries = 0;
    } catch (const QuotaFull& e) {
      LogEngine(engine, "The texts for [" + envelope->destination + "] wait in [" +
                            WaitingQueue(queue, envelope->destination) + "]: " + e.what());
      MoveToWaiting(engine, queue, envelope->destination, entry);
    } catch (const TransportUnavailable& e) {
      LogEngine(engine,
                "The post office's top entry waits for the transport: " + std::string(e.what()));
      return carried;
    } catch (const InboxFull&) {
      // The application takes entries off its inbox: the entries behind wait in their order.
      return carried;
    } catch (const std::exception& e) {
      int tries = ++engine.post_office.failed_tries;
      LogEngine(engine, "Carrying the post office's top entry failed (try " +
                            std::to_string(tries) + "): " + e.what());
      // The entries behind it wait: they are carried in the order they were written.
      if (tries < kAttemptsBeforeSettingAside) return carried;
      engine.post_office.failed_tries = 0;
      why = "failed " + std::to_string(tries) + " times, last: " + e.what();
    }
    if (!why.empty()) SetAside(engine, queue, entry, why);
    engine.carrying.Forget();
    interface_files::DeleteTopEntry(engine.pc.files, queue);
    carried = true;
  }
  return carried;
}

}  // namespace engine
