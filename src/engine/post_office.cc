#include "engine/post_office.h"

#include "base/text.h"
#include "engine/delivery.h"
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

// Carries one entry; gives why it cannot be carried, or an empty text once it is.
std::string Carry(Engine& engine, const std::string& entry) {
  std::optional<Envelope> envelope = ParseEnvelope(entry);
  if (!envelope) return "no envelope";
  if (envelope->text.size() > kMaxTextBytes) return "too big";
  if (envelope->destination.empty() || envelope->destination == "0.0.0.0" ||
      envelope->destination == engine.transport.node()) {
    return Route(engine, envelope->source, envelope->text, From::kThisComputer);
  }
  // The receiver names the sender by the node whose engine carried the text.
  SpoolMessage message{"text", "", {}, envelope->text, engine.carrying.For(entry)};
  if (!engine.transport.Send(envelope->destination, std::move(message))) {
    return "no node [" + envelope->destination + "] in the cluster";
  }
  LogEngine(engine,
            "Carried [" + envelope->text.substr(0, 200) + "] to [" + envelope->destination + "]");
  return {};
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

bool CarryPostOffice(Engine& engine) {
  std::string queue = messaging::PostOfficeQueue(engine.pc.io);
  if (queue.empty()) return false;
  bool carried = false;
  for (int i = 0; i < kEntriesPerRound; ++i) {
    std::string entry = interface_files::ReadTopEntry(engine.pc.files, queue);
    if (entry.empty()) break;
    std::string why;
    try {
      why = Carry(engine, entry);
      engine.failed_post_office_tries = 0;
    } catch (const TransportUnavailable& e) {
      LogEngine(engine,
                "The post office's top entry waits for the transport: " + std::string(e.what()));
      return carried;
    } catch (const std::exception& e) {
      int tries = ++engine.failed_post_office_tries;
      LogEngine(engine, "Carrying the post office's top entry failed (try " +
                            std::to_string(tries) + "): " + e.what());
      // The entries behind it wait: they are carried in the order they were written.
      if (tries < kAttemptsBeforeSettingAside) return carried;
      engine.failed_post_office_tries = 0;
      why = "failed " + std::to_string(tries) + " times, last: " + e.what();
    }
    if (!why.empty()) {
      std::string dead = DeadLetterQueue(queue);
      std::string text = text::EndsWith(entry, "\r\n") ? entry.substr(0, entry.size() - 2) : entry;
      interface_files::WriteEntry(engine.pc.files, dead, text);
      ++engine.messages_set_aside;
      LogEngine(engine,
                "Set aside [" + OneLine(text.substr(0, 200)) + "] in [" + dead + "]: " + why);
    }
    engine.carrying.Forget();
    interface_files::DeleteTopEntry(engine.pc.files, queue);
    carried = true;
  }
  return carried;
}

}  // namespace engine
