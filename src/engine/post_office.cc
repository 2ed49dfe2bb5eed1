#include "engine/post_office.h"

#include "base/text.h"
#include "engine/delivery.h"
#include "interface_files/queue.h"
#include "messaging/console.h"

namespace engine {
namespace {

constexpr int kEntriesPerRound = 50;
constexpr size_t kMaxTextBytes = 1024 * 1024;

}  // namespace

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
    std::optional<Envelope> envelope = ParseEnvelope(entry);
    if (!envelope || envelope->text.size() > kMaxTextBytes) {
      LogEngine(engine, "Dropped an entry of the post office that is no envelope: [" +
                            entry.substr(0, 200) + "]");
    } else if (envelope->destination.empty() || envelope->destination == "0.0.0.0" ||
               envelope->destination == engine.spool.node()) {
      Route(engine, envelope->source, envelope->text);
    } else {
      // The receiver names the sender by the node whose engine carried the text.
      SpoolMessage message{"text", "", {}, envelope->text};
      if (engine.spool.Send(envelope->destination, message)) {
        LogEngine(engine, "Carried [" + envelope->text.substr(0, 200) + "] to [" +
                              envelope->destination + "]");
      } else {
        LogEngine(engine, "Dropped [" + envelope->text.substr(0, 200) + "] for the unknown node [" +
                              envelope->destination + "]");
      }
    }
    interface_files::DeleteTopEntry(engine.pc.files, queue);
    carried = true;
  }
  return carried;
}

}  // namespace engine
