#include "engine/transfer_service.h"

#include <algorithm>
#include <cctype>

#include "base/byte_count.h"
#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "engine/engine.h"
#include "engine/file_chunks.h"
#include "engine/remote_files.h"
#include "engine/transfer_trim.h"
#include "interface_files/queue.h"
#include "messaging/urls.h"
#include "platform/random_id.h"
#include "sharing/served_files.h"
#include "sharing/shared_roots.h"
#include "transfers/download_target.h"
#include "transfers/requests.h"
#include "transfers/transfer_list.h"

namespace engine {
namespace {

// A message file that stays empty this long was abandoned by its writer.
constexpr int64_t kAbandonedNs = 60LL * 1000000000;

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

// A transfer's number as a message names it; a text that is no number names no transfer here.
bool TransferNumber(const std::string& id) {
  return !id.empty() && id.size() < 10 && id.find_first_not_of("0123456789") == std::string::npos;
}

// A request id as its asker draws it: short, of letters, digits and dashes; anything else is not
// recorded, and the asker finds no record of its own.
bool RequestId(const std::string& request) {
  return !request.empty() && request.size() <= 64 &&
         std::all_of(request.begin(), request.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
         });
}

// Why the download may not write its target now; empty when it may. Two downloads whose names
// differ only in letter case would end in one file, for every lookup here ignores the case: the
// second is refused while the first is under way.
std::string TargetRefusal(Engine& engine, const std::string& id, const std::string& to,
                          bool replace, transfers::DownloadTarget& target) {
  if (!target.refusal.empty()) return target.refusal;
  for (const auto& [other, download] : engine.transfers.downloads.waiting) {
    std::string other_to = RecordedTransfer(engine, other, " to");
    if (other != id && text::EqualsIgnoreCase(other_to, to)) {
      return "transfer " + other + " is downloading " + transfers::DownloadName(other_to) +
             " to the same place";
    }
  }
  std::optional<std::string> there = engine.pc.os.FindIn(*target.folder, target.name);
  if (there && !replace) {
    return *there + " is in " + target.folder->path() + " already, and was kept";
  }
  return {};
}

void RequestDownload(Engine& engine, const std::string& from, const std::string& path,
                     const std::string& to, const transfers::DownloadTags& tags) {
  bool replace = tags.replace;
  TransferTicket ticket = OpenTransfer(engine, "orv://" + from + "/" + path);
  const std::string& id = ticket.id;
  RecordTransfer(engine, id, " to", to);
  if (RequestId(tags.request)) RecordTransfer(engine, id, " request", tags.request);
  if (replace) RecordTransfer(engine, id, " replace", "Yes");
  transfers::DownloadTarget target = transfers::OpenDownloadTarget(engine.pc.zelk, to);
  std::string refusal;
  try {
    refusal = TargetRefusal(engine, id, to, replace, target);
  } catch (const platform::FileError& e) {
    refusal = e.what();
  }
  if (!refusal.empty()) {
    RecordTransfer(engine, id, " state", "failed: " + refusal);
    LogEngine(engine, "Refused to download [" + path + "] from [" + from + "] to [" + to +
                          "] (transfer " + id + "): " + refusal);
    return;
  }
  if (from == engine.transport.node()) {
    try {
      engine.pc.os.CopyInto(path, *target.folder, target.name, replace);
      std::string size = std::to_string(engine.pc.os.StatIn(*target.folder, target.name)->size);
      RecordTransfer(engine, id, " size", size);
      RecordTransfer(engine, id, " bytes", size);
      RecordTransfer(engine, id, " state", "done");
    } catch (const platform::FileError& e) {
      RecordTransfer(engine, id, " state", std::string("failed: ") + e.what());
    }
    return;
  }
  int64_t held = TransferNumber(tags.resumes) ? TakeOverPartial(engine, id, tags.resumes) : 0;
  RecordTransfer(engine, id, " state", "requested");
  if (!AskForChunks(engine, id, held, engine.pc.os.WallNanoseconds())) {
    FailDownload(engine, id, "unknown node " + from);
    return;
  }
  if (!engine.transfers.downloads.waiting.contains(id)) return;  // the request could not go
  LogEngine(engine,
            "Asked [" + from + "] for [" + path + "] to [" + to + "] (transfer " + id + ")");
}

// The file that an upload of this node grants to the node that pulls it, or the reason why none.
std::string GrantedFile(Engine& engine, const SpoolMessage& fetch, std::string& reason) {
  std::string upload = MessageHeader(fetch, "Upload");
  std::string token = TransferNumber(upload) ? RecordedTransfer(engine, upload, " token") : "";
  messaging::UrlRecord target =
      messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, upload, ""));
  if (token.empty() || MessageHeader(fetch, "Grant") != token || target.Computer != fetch.from) {
    reason = "no such upload";
    return {};
  }
  std::string state = RecordedTransfer(engine, upload, " state");
  if (state != "requested") {
    reason = state == "cancel requested" || state == "cancelled" ? "the upload was cancelled"
                                                                 : "no such upload";
    return {};
  }
  return RecordedTransfer(engine, upload, " from");
}

void HandleZelkMessage(Engine& engine, const std::string& text) {
  std::string action = LineValue(text, "fteAction");
  std::string from = LineValue(text, "FromName");
  if (action == "Copy" && !from.empty()) {
    // The wish to replace a file at the target comes with the request, or there is none.
    RequestDownload(engine, from, LineValue(text, "FromPath"), LineValue(text, "ToPath"),
                    {.request = LineValue(text, transfers::kRequestLine),
                     .resumes = LineValue(text, transfers::kResumesLine),
                     .replace = text::EqualsIgnoreCase(
                         text::Trim(LineValue(text, transfers::kReplaceLine)), "Yes")});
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

std::vector<std::string> UnfinishedTransfers(Engine& engine) {
  std::vector<std::string> unfinished;
  int32_t last = NextTransferNumber(engine) - 1;
  for (int32_t n = FirstTransferNumber(engine); n <= last; ++n) {
    std::string id = std::to_string(n);
    std::string state = RecordedTransfer(engine, id, " state");
    if (state == "requested" || state == "cancel requested") unfinished.push_back(id);
  }
  return unfinished;
}

std::string MessageHeader(const SpoolMessage& message, const char* name) {
  auto it = message.headers.find(name);
  return it == message.headers.end() ? std::string{} : it->second;
}

void RecordTransfer(Engine& engine, const std::string& id, const std::string& field,
                    const std::string& value) {
  databank::Set(engine.pc.db, transfers::TransfersDatabank(engine.pc), "Transfer" + id + field,
                value);
}

std::string RecordedTransfer(Engine& engine, const std::string& id, const std::string& field) {
  return databank::Query(engine.pc.db, transfers::TransfersDatabank(engine.pc),
                         "Transfer" + id + field);
}

TransferTicket OpenTransfer(Engine& engine, const std::string& url) {
  TrimTransfersWhenDue(engine);
  int32_t number = NextTransferNumber(engine);
  // The next number first: a kill before the record is written leaves a gap, never a number that
  // is drawn again.
  databank::Set(engine.pc.db, transfers::TransfersDatabank(engine.pc), transfers::kNextTransferKey,
                std::to_string(number + 1));
  TransferTicket ticket{std::to_string(number), platform::RandomId()};
  RecordTransfer(engine, ticket.id, "", url);
  RecordTransfer(engine, ticket.id, " token", ticket.token);
  return ticket;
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
      bool abandoned = info && engine.pc.os.WallNanoseconds() - info->modified_ns > kAbandonedNs;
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
  auto header = [&](const char* name) { return MessageHeader(message, name); };
  std::string id = header("Transfer");
  std::string token = header("Token");
  std::string path = header("Path");
  std::string url = "orv://" + engine.transport.node() + "/" + path;
  std::string collection = Pathbook(engine, "Nimbo file data");
  platform::Os& os = engine.pc.os;
  std::string reason;
  bool upload = !header("Upload").empty();
  if (upload) {
    path = GrantedFile(engine, message, reason);
  } else if (!PlainAbsolutePath(path)) {
    reason = "not a plain absolute path";
  } else if (collection.empty() ||
             databank::FindSerial(engine.pc.db, collection, "FileName", url).empty()) {
    reason = "not in the local collection";
  }
  auto open = [&]() -> sharing::ServedFile {
    if (!reason.empty()) return {{}, 0, reason};
    if (upload) return sharing::OpenToSend(os, path);
    std::vector<std::string> bounds =
        sharing::ServingBounds(os, sharing::StoredRoots(engine.pc.db, collection), path);
    return sharing::OpenSharedToSend(os, bounds, path);
  };
  sharing::ServedFile served = open();
  reason = served.refusal;
  // A fetch without an offset asks for the file from its start.
  std::optional<int64_t> offset = header("Offset").empty() ? 0 : text::ByteCount(header("Offset"));
  if (reason.empty() && (!offset || *offset > served.size)) {
    reason = "no such offset";
  }
  if (reason.empty()) {
    if (upload) {
      // What the pulling node holds; the chunks sent from there add to it. The pulling node's own
      // number and token let a cancel of the upload reach it.
      RecordTransfer(engine, header("Upload"), " size", std::to_string(served.size));
      RecordTransfer(engine, header("Upload"), " bytes", std::to_string(*offset));
      RecordTransfer(engine, header("Upload"), " pull", id);
      RecordTransfer(engine, header("Upload"), " pull token", token);
    }
    try {
      SendChunks(engine, message, *served.file, served.size, *offset);
      return;
    } catch (const platform::FileError& e) {
      reason = "cannot be read: " + e.code().message();
    } catch (const MessageTooBig& e) {
      // Its chunks cannot reach the asking node, which ends the download at the refusal.
      reason = e.what();
    }
  }
  // Answered once: the asking node ends the download at this answer, and asks no more.
  LogEngine(engine, "Refused [" + path + "] to [" + message.from + "]: " + reason);
  engine.transport.Send(
      message.from,
      {MessageKind::kRefused, "", {{"Transfer", id}, {"Token", token}, {"Reason", reason}}, ""});
}

void AnswerTransfer(Engine& engine, const std::string& to, const std::string& id,
                    const std::string& token, const std::string& state, const std::string& body) {
  auto answer = [&](const std::string& told, const std::string& with) {
    engine.transport.Send(
        to,
        {MessageKind::kAnswer, "", {{"Transfer", id}, {"Token", token}, {"State", told}}, with});
  };
  try {
    answer(state, body);
  } catch (const MessageTooBig& e) {
    // The asking node hears, without what would not fit, that its transfer failed.
    LogEngine(engine,
              "Could not answer transfer " + id.substr(0, 40) + " of [" + to + "]: " + e.what());
    answer("failed: " + std::string(e.what()), "");
  }
}

void PullUpload(Engine& engine, const SpoolMessage& store, const std::string& to) {
  // The source names the file on the uploading node only for the record; the grant is the
  // upload's number and token.
  TransferTicket ticket =
      OpenTransfer(engine, "orv://" + store.from + "/" + MessageHeader(store, "Source"));
  const std::string& id = ticket.id;
  RecordTransfer(engine, id, " to", to);
  RecordTransfer(engine, id, " upload", MessageHeader(store, "Transfer"));
  RecordTransfer(engine, id, " grant", MessageHeader(store, "Token"));
  RecordTransfer(engine, id, " state", "requested");
  AskForChunks(engine, id, 0, engine.pc.os.WallNanoseconds());
  LogEngine(engine, "Taking [" + to + "] from [" + store.from + "] (transfer " + id + ")");
}

void ReceiveTransfer(Engine& engine, const SpoolMessage& message) {
  auto header = [&](const char* name) { return MessageHeader(message, name); };
  std::string id = header("Transfer");
  // Only an answer to a request of this node, from the node that was asked, is taken; the file
  // goes where this node asked for it, whatever the message says. The token, drawn at random
  // for the request, shows that the answer comes from the one who got the request: a number
  // alone could be guessed by anyone.
  // A chunk of a download under way is checked against what the engine holds of its record,
  // which a file's many chunks would otherwise read again each time; only the state, which
  // another program may change (to cancel), is read.
  if (message.kind == MessageKind::kChunk) {
    if (const DownloadProgress* download = KnownDownload(engine, id);
        download != nullptr && download->from == message.from && !download->token.empty() &&
        header("Token") == download->token &&
        RecordedTransfer(engine, id, " state") == "requested") {
      ReceiveChunk(engine, id, message);
      return;
    }
  }
  bool numbered = TransferNumber(id);
  std::string asked = numbered ? RecordedTransfer(engine, id, "") : std::string{};
  messaging::UrlRecord source = messaging::AnalyzeUrl(engine.pc.zelk, asked);
  std::string token = numbered ? RecordedTransfer(engine, id, " token") : std::string{};
  std::string state = numbered ? RecordedTransfer(engine, id, " state") : std::string{};
  if (asked.empty() || source.Computer != message.from || token.empty() ||
      header("Token") != token) {
    LogEngine(engine,
              "Refused an unasked " + WireName(message.kind) + " from [" + message.from + "]");
    return;
  }
  if (state != "requested" && state != "cancel requested") {
    LogEngine(engine, "Dropped the " + WireName(message.kind) + " of transfer " + id +
                          ", which is " + state);
    return;
  }
  if (message.kind == MessageKind::kAnswer) {
    // It settles the transfer, even one whose cancel came too late.
    if (!message.body.empty()) RecordTransfer(engine, id, " listing", message.body);
    RecordTransfer(engine, id, " state", header("State"));
    return;
  }
  if (state == "cancel requested") {
    CancelDownload(engine, id);
  } else if (message.kind == MessageKind::kRefused) {
    FailDownload(engine, id, "refused by " + message.from + ": " + header("Reason"));
  } else {
    ReceiveChunk(engine, id, message);
  }
}

}  // namespace engine
