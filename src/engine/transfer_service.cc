#include "engine/transfer_service.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "engine/remote_files.h"
#include "interface_files/queue.h"
#include "messaging/urls.h"
#include "platform/process_info.h"
#include "platform/random_id.h"

namespace engine {
namespace {

// A message file that stays empty this long was abandoned by its writer.
constexpr int64_t kAbandonedNs = 60LL * 1000000000;

std::string Hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", value);
  return buffer;
}

void Record(Engine& engine, const std::string& id, const std::string& field,
            const std::string& value) {
  databank::Set(engine.pc.db, TransfersDatabank(engine), "Transfer" + id + field, value);
}

std::string Recorded(Engine& engine, const std::string& id, const std::string& field) {
  return databank::Query(engine.pc.db, TransfersDatabank(engine), "Transfer" + id + field);
}

// The lines of a ZELK message's text that follow its header lines, by their first word.
std::string LineValue(const std::string& text, const std::string& word) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (line.starts_with(word + " ")) return line.substr(word.size() + 1);
    pos = end + 2;
  }
  return {};
}

void RequestDownload(Engine& engine, const std::string& from, const std::string& path,
                     const std::string& to) {
  TransferTicket ticket = OpenTransfer(engine, "orv://" + from + "/" + path);
  const std::string& id = ticket.id;
  Record(engine, id, " to", to);
  if (from == engine.transport.node()) {
    try {
      engine.pc.os.CopyFile(path, to);
      Record(engine, id, " state", "done");
    } catch (const platform::FileError& e) {
      Record(engine, id, " state", std::string("failed: ") + e.what());
    }
    return;
  }
  if (!engine.transport.Send(
          from, {"fetch", "", {{"Transfer", id}, {"Token", ticket.token}, {"Path", path}}, ""})) {
    Record(engine, id, " state", "failed: unknown node " + from);
    return;
  }
  Record(engine, id, " state", "requested");
  LogEngine(engine,
            "Asked [" + from + "] for [" + path + "] to [" + to + "] (transfer " + id + ")");
}

void HandleZelkMessage(Engine& engine, const std::string& text) {
  std::string action = LineValue(text, "fteAction");
  std::string from = LineValue(text, "FromName");
  if (action == "Copy" && !from.empty()) {
    RequestDownload(engine, from, LineValue(text, "FromPath"), LineValue(text, "ToPath"));
  } else if (action == "Copy" || action == "Delete" || action == "Call_Directory") {
    RequestRemote(engine, action, LineValue(text, "ToName"), LineValue(text, "FromPath"),
                  LineValue(text, "ToPath"));
  } else if (!action.empty()) {
    LogEngine(engine, "Refused the unknown transfer [" + action + "]");
  } else {
    LogEngine(engine, "ZELK message: [" + text.substr(0, 200) + "]");
  }
}

}  // namespace

bool PlainAbsolutePath(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ChecksumText(const std::string& bytes) { return Hex(Crc32(bytes)); }

TransferTicket OpenTransfer(Engine& engine, const std::string& url) {
  std::string transfers = TransfersDatabank(engine);
  TransferTicket ticket{std::to_string(databank::NextSerial(engine.pc.db, transfers, "Transfer")),
                        platform::RandomId()};
  Record(engine, ticket.id, "", url);
  Record(engine, ticket.id, " token", ticket.token);
  return ticket;
}

uint32_t Crc32(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string TransfersDatabank(Engine& engine) {
  std::string path = Pathbook(engine, "ORVC Transfers");
  return path.empty() ? "C:\\ORV\\Engine\\Transfers.dat" : path;
}

bool WatchZelk(Engine& engine) {
  std::string folder = Pathbook(engine, "ZELK_COMM");
  if (folder.empty() || !engine.pc.os.Exists(folder)) return false;
  bool handled = false;
  std::vector<std::pair<int64_t, std::string>> numbered;
  for (const std::string& name : engine.pc.os.ListFolder(folder)) {
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
        name.size() < 10) {
      numbered.emplace_back(std::stoll(name), name);
    }
  }
  std::sort(numbered.begin(), numbered.end());
  for (const auto& [number, name] : numbered) {
    std::string path = folder + "\\" + name;
    std::string text = interface_files::ReadTopEntry(engine.pc.files, path);
    if (text.empty()) {
      std::optional<platform::FileInfo> info = engine.pc.os.Stat(path);
      bool abandoned = info && platform::WallClockNanoseconds() - info->modified_ns > kAbandonedNs;
      if (!abandoned) continue;  // its writer has created it and is about to fill it
    } else {
      HandleZelkMessage(engine, text);
    }
    engine.pc.os.Remove(path);
    handled = true;
  }
  return handled;
}

void ServeFetch(Engine& engine, const SpoolMessage& message) {
  auto header = [&](const char* name) {
    auto it = message.headers.find(name);
    return it == message.headers.end() ? std::string{} : it->second;
  };
  std::string id = header("Transfer");
  std::string token = header("Token");
  std::string path = header("Path");
  std::string url = "orv://" + engine.transport.node() + "/" + path;
  std::string collection = Pathbook(engine, "Nimbo file data");
  std::string reason;
  if (!PlainAbsolutePath(path)) {
    reason = "not a plain absolute path";
  } else if (collection.empty() ||
             databank::FindSerial(engine.pc.db, collection, "FileName", url).empty()) {
    reason = "not in the local collection";
  } else if (!engine.pc.os.IsFile(path)) {
    reason = "no such file";
  } else if (engine.pc.os.Stat(path)->size > kMaxMessageBytes - 4096) {
    reason = "too big";
  }
  if (!reason.empty()) {
    LogEngine(engine, "Refused [" + path + "] to [" + message.from + "]: " + reason);
    engine.transport.Send(
        message.from,
        {"refused", "", {{"Transfer", id}, {"Token", token}, {"Reason", reason}}, ""});
    return;
  }
  std::string bytes = engine.pc.os.ReadAll(path);
  engine.transport.Send(message.from, {"file",
                                       "",
                                       {{"Transfer", id},
                                        {"Token", token},
                                        {"Size", std::to_string(bytes.size())},
                                        {"Checksum", Hex(Crc32(bytes))}},
                                       bytes});
  LogEngine(engine, "Sent [" + path + "] to [" + message.from + "] (" +
                        std::to_string(bytes.size()) + " bytes)");
}

void ReceiveTransfer(Engine& engine, const SpoolMessage& message) {
  auto header = [&](const char* name) {
    auto it = message.headers.find(name);
    return it == message.headers.end() ? std::string{} : it->second;
  };
  std::string id = header("Transfer");
  // Only an answer to a request of this node, from the node that was asked, is taken; the file
  // goes where this node asked for it, whatever the message says. The token, drawn at random
  // for the request, shows that the answer comes from the one who got the request: a number
  // alone could be guessed by anyone.
  bool numbered =
      !id.empty() && id.size() < 10 && id.find_first_not_of("0123456789") == std::string::npos;
  std::string asked = numbered ? Recorded(engine, id, "") : std::string{};
  messaging::UrlRecord source = messaging::AnalyzeUrl(engine.pc.zelk, asked);
  std::string token = numbered ? Recorded(engine, id, " token") : std::string{};
  if (asked.empty() || source.Computer != message.from || token.empty() ||
      header("Token") != token || Recorded(engine, id, " state") != "requested") {
    LogEngine(engine, "Refused an unasked " + message.kind + " from [" + message.from + "]");
    return;
  }
  if (message.kind == "refused") {
    Record(engine, id, " state", "failed: refused by " + message.from + ": " + header("Reason"));
    return;
  }
  if (message.kind == "answer") {
    if (!message.body.empty()) Record(engine, id, " listing", message.body);
    Record(engine, id, " state", header("State"));
    return;
  }
  if (std::to_string(message.body.size()) != header("Size") ||
      Hex(Crc32(message.body)) != header("Checksum")) {
    Record(engine, id, " state", "failed: the file arrived damaged");
    return;
  }
  std::string to = Recorded(engine, id, " to");
  try {
    engine.pc.os.ReplaceFile(to, message.body);
    Record(engine, id, " bytes", std::to_string(message.body.size()));
    Record(engine, id, " state", "done");
    LogEngine(engine, "Received [" + asked + "] at [" + to + "]");
  } catch (const platform::FileError& e) {
    Record(engine, id, " state", std::string("failed: ") + e.what());
  }
}

}  // namespace engine
