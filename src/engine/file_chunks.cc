#include "engine/file_chunks.h"

#include <algorithm>
#include <cstdio>

#include "base/byte_amount.h"
#include "base/byte_count.h"
#include "engine/checksum.h"
#include "engine/engine.h"
#include "engine/membership.h"
#include "engine/transfer_service.h"
#include "messaging/urls.h"
#include "platform/clock.h"
#include "transfers/download_target.h"

namespace engine {
namespace {

int64_t HeldBytes(Engine& engine, const std::string& partial) {
  std::optional<platform::FileInfo> info = engine.pc.os.Stat(partial);
  return info ? info->size : 0;
}

// An upload that this node pulled: the uploading node hears how it ended.
void AnswerUploader(Engine& engine, const std::string& id, const std::string& state) {
  std::string upload = RecordedTransfer(engine, id, " upload");
  if (upload.empty()) return;
  messaging::UrlRecord source =
      messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, id, ""));
  AnswerTransfer(engine, source.Computer, upload, RecordedTransfer(engine, id, " grant"), state);
}

std::string PartName(const std::string& name, const std::string& id) {
  return name + "." + id + ".part";
}

// Appends the bytes to the transfer's partial file, in the target's folder and never through a
// link there; gives why not when no download may write there. The first bytes make the file, once
// its target is checked; later ones only add to it, so that a folder that became another since
// finds no file to add to.
std::string AppendToPart(Engine& engine, const std::string& to, const std::string& id,
                         std::string_view bytes, bool first) {
  platform::Os& os = engine.pc.os;
  std::string name = transfers::DownloadName(to);
  std::optional<platform::Folder> folder;
  if (first) {
    transfers::DownloadTarget target = transfers::OpenDownloadTarget(engine.pc.zelk, to);
    if (!target.refusal.empty()) return target.refusal;
    folder.emplace(std::move(*target.folder));
  } else {
    folder.emplace(os.OpenFolder(to.substr(0, to.size() - name.size())));
  }
  platform::File file = os.OpenAppendIn(*folder, PartName(name, id), first);
  os.Append(file, bytes);
  os.Close(file);
  return {};
}

void Finish(Engine& engine, const std::string& id, const DownloadProgress& download,
            const std::string& partial, const std::string& checksum) {
  // The checksum taken as the chunks arrived stands for the file's, unless some of it came
  // before this run of the engine.
  std::string arrived = download.crc_through == download.size
                            ? ChecksumText(download.crc)
                            : FileChecksumText(engine.pc.os, partial);
  if (checksum.empty() || arrived != checksum) {
    FailDownload(engine, id, "the file arrived damaged");
    return;
  }
  // The target is checked again as it is written: its folder may have become another since the
  // request, and a file may have appeared there, which is replaced only when the request said so
  // (in whatever letter case it is spelled, so that the two stay one file).
  std::string to = download.to;
  bool replace = RecordedTransfer(engine, id, " replace") == "Yes";
  transfers::DownloadTarget target = transfers::OpenDownloadTarget(engine.pc.zelk, to);
  if (!target.refusal.empty()) {
    FailDownload(engine, id, target.refusal);
    return;
  }
  auto kept = [&](const std::string& name) {
    FailDownload(engine, id,
                 name + " appeared in " + target.folder->path() + " meanwhile, and was kept");
  };
  try {
    platform::Os& os = engine.pc.os;
    std::optional<std::string> there = os.FindIn(*target.folder, target.name);
    if (there && !replace) return kept(*there);
    os.MoveIn(*target.folder, PartName(target.name, id), there.value_or(target.name), replace);
  } catch (const platform::FileError& e) {
    // Left as it is, every later fetch would end in the same failure.
    if (e.code().value() == EEXIST) return kept(target.name);
    FailDownload(engine, id, e.what());
    return;
  }
  RecordTransfer(engine, id, " state", "done");
  engine.transfers.downloads.waiting.erase(id);
  LogEngine(engine, "Received [" + RecordedTransfer(engine, id, "") + "] at [" + to + "]");
  AnswerUploader(engine, id, "done");
}

enum class Arrived { kRemoved, kKeptForRetry };

// Ends a download with the state, and removes what arrived of it unless a retry may go on from it.
void EndDownload(Engine& engine, const std::string& id, const std::string& state,
                 Arrived arrived = Arrived::kRemoved) {
  std::string to = RecordedTransfer(engine, id, " to");
  try {
    if (arrived == Arrived::kRemoved && !to.empty() && engine.pc.os.IsFile(PartialPath(to, id))) {
      engine.pc.os.Remove(PartialPath(to, id));
    }
  } catch (const platform::FileError& e) {
    // The end is recorded all the same; what arrived stays where a person can remove it.
    LogEngine(engine, "Transfer " + id + ": cannot remove what arrived: " + e.what());
  }
  RecordTransfer(engine, id, " state", state);
  engine.transfers.downloads.waiting.erase(id);
  LogEngine(engine, "Transfer " + id + " " + state);
  AnswerUploader(engine, id, state);
}

// Fetches sent to an engine that is down would all be answered once it is back, each with a
// window of chunks that have mostly arrived by then: one asks when it lives again.
bool ServerLives(Engine& engine, const std::string& id) {
  messaging::UrlRecord source =
      messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, id, ""));
  return engine.transport.Alive(source.Computer, engine.pc.os.WallNanoseconds(), kAliveForNs);
}

std::string ClockTime(int64_t wall_ns) {
  platform::Moment moment = platform::LocalMomentOf(wall_ns);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", moment.hour, moment.minute, moment.second);
  return text;
}

// Bytes arrived: the download is no longer waiting, and asks again soon should it stall anew.
void MovedOn(Engine& engine, const std::string& id, DownloadProgress& download, int64_t now_ns) {
  download.moved_ns = now_ns;
  download.quiet_ns = kQuietBeforeAskingAgainNs;
  if (download.noted) {
    RecordTransfer(engine, id, " waiting", "");
    download.noted = false;
  }
}

// Tells in the record, once a download stalls, what it waits for and since when.
void NoteWaiting(Engine& engine, const std::string& id, DownloadProgress& download,
                 const std::string& from) {
  if (download.noted) return;
  RecordTransfer(engine, id, " waiting",
                 "waiting for " + from + " since " + ClockTime(download.moved_ns));
  download.noted = true;
}

// Ends a download that got no byte for the stall limit, with what it waited for; what arrived
// stays for a retry of this computer to go on from.
void EndStalled(Engine& engine, const std::string& id, int64_t limit_ns, bool server_lives) {
  std::string from =
      messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, id, "")).Computer;
  std::string why;
  if (server_lives) {
    why = from + " sent nothing for " + std::to_string(limit_ns / 1000000000) + " s";
  } else {
    auto seen = engine.membership.last_alive_ns.find(from);
    why = from + " is gone";
    if (seen != engine.membership.last_alive_ns.end())
      why += " (last seen at " + ClockTime(seen->second) + ")";
  }
  // The waiting note stays: it is read only while the transfer runs, and taking it away first
  // would show the transfer running without it for a moment.
  // An upload another node sends here is that node's to ask for again: nothing here retries it.
  bool retried_here = RecordedTransfer(engine, id, " upload").empty();
  EndDownload(engine, id, "failed: " + why,
              retried_here ? Arrived::kKeptForRetry : Arrived::kRemoved);
}

}  // namespace

std::string PartialPath(const std::string& target, const std::string& id) {
  return target + "." + id + ".part";  // as PartName names it in the target's folder
}

int64_t StallLimitNs(Engine& engine) {
  std::optional<int64_t> seconds = text::ByteCount(Pathbook(engine, kStallLimitKey));
  // Far beyond a day is no limit a person means, and would overflow as nanoseconds.
  if (!seconds || *seconds == 0 || *seconds > 1000000) return kStallLimitNs;
  return *seconds * 1000000000;
}

int64_t TakeOverPartial(Engine& engine, const std::string& id, const std::string& earlier) {
  std::string to = RecordedTransfer(engine, id, " to");
  if (RecordedTransfer(engine, earlier, "") != RecordedTransfer(engine, id, "") ||
      RecordedTransfer(engine, earlier, " to") != to ||
      !RecordedTransfer(engine, earlier, " upload").empty() ||
      !RecordedTransfer(engine, earlier, " state").starts_with("failed")) {
    return 0;
  }
  std::string kept = PartialPath(to, earlier);
  std::string partial = PartialPath(to, id);
  try {
    if (!engine.pc.os.IsFile(kept)) return 0;
    engine.pc.os.RenameOver(kept, partial);
  } catch (const platform::FileError& e) {
    LogEngine(engine, "Transfer " + id + " starts afresh: " + e.what());
    return 0;
  }
  int64_t held = HeldBytes(engine, partial);
  // The size the earlier one was told; a file that changed since fails at its first chunk.
  std::string size = RecordedTransfer(engine, earlier, " size");
  if (!size.empty()) RecordTransfer(engine, id, " size", size);
  RecordTransfer(engine, id, " bytes", std::to_string(held));
  LogEngine(engine, "Transfer " + id + " goes on from transfer " + earlier + " at [" +
                        std::to_string(held) + "]");
  return held;
}

bool AskForChunks(Engine& engine, const std::string& id, int64_t offset, int64_t now_ns) {
  messaging::UrlRecord source =
      messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, id, ""));
  DownloadProgress& progress = engine.transfers.downloads.waiting[id];
  progress.heard_ns = now_ns;
  if (progress.moved_ns == 0) progress.moved_ns = now_ns;
  progress.asked_through = offset + kWindowBytes;
  SpoolMessage fetch{MessageKind::kFetch,
                     "",
                     {{"Transfer", id},
                      {"Token", RecordedTransfer(engine, id, " token")},
                      {"Path", source.Path},
                      {"Offset", std::to_string(offset)}},
                     ""};
  std::string upload = RecordedTransfer(engine, id, " upload");
  if (!upload.empty()) {
    fetch.headers["Upload"] = upload;
    fetch.headers["Grant"] = RecordedTransfer(engine, id, " grant");
  }
  try {
    return engine.transport.Send(source.Computer, std::move(fetch));
  } catch (const MessageTooBig& e) {
    FailDownload(engine, id, e.what());
    return true;
  }
}

namespace {

// The checksum of the file sent so far to the asking node under this transfer, when it reaches
// up to the offset and the file is still as it was; else one started afresh, from the offset 0.
SentChecksum& ChecksumSentSoFar(Engine& engine, const SpoolMessage& fetch, platform::File& file,
                                int64_t offset) {
  std::map<std::string, SentChecksum>& sent = engine.transfers.sent_checksums;
  std::string key = fetch.from + "/" + MessageHeader(fetch, "Transfer");
  platform::FileInfo state = engine.pc.os.Info(file);
  auto found = sent.find(key);
  if (found != sent.end() && found->second.path == file.path() &&
      found->second.state.size == state.size &&
      found->second.state.modified_ns == state.modified_ns &&
      found->second.state.inode == state.inode && found->second.through == offset) {
    return found->second;
  }
  if (found == sent.end() && sent.size() >= kSentChecksumsKept) sent.erase(sent.begin());
  SentChecksum& fresh = sent[key];
  fresh = SentChecksum{file.path(), state, 0, 0};
  if (offset != 0) fresh.through = -1;  // what was sent before this run is not known
  return fresh;
}

}  // namespace

void SendChunks(Engine& engine, const SpoolMessage& fetch, platform::File& file, int64_t size,
                int64_t offset) {
  platform::Os& os = engine.pc.os;
  const std::string& path = file.path();
  int64_t end = std::min(size, offset + kWindowBytes);
  int64_t position = offset;
  std::string upload = MessageHeader(fetch, "Upload");
  SentChecksum& checksum = ChecksumSentSoFar(engine, fetch, file, offset);
  do {
    std::string body(static_cast<size_t>(std::min(kChunkBytes, end - position)), '\0');
    size_t got = 0;
    while (got < body.size()) {
      size_t n = os.ReadAt(file, position + got, body.data() + got, body.size() - got);
      if (n == 0) break;
      got += n;
    }
    if (got < body.size()) {
      // The file shrank while it was being sent: the chunk marks the end of what there is with
      // its checksum, so that the asking node ends the download with how far it came instead
      // of asking for the rest for ever.
      body.resize(got);
      std::string crc = checksum.through == position
                            ? ChecksumText(Crc32(body, checksum.crc))
                            : FileChecksumText(os, file, position + static_cast<int64_t>(got));
      engine.transfers.sent_checksums.erase(fetch.from + "/" + MessageHeader(fetch, "Transfer"));
      engine.transport.Send(fetch.from, {MessageKind::kChunk,
                                         "",
                                         {{"Transfer", MessageHeader(fetch, "Transfer")},
                                          {"Token", MessageHeader(fetch, "Token")},
                                          {"Offset", std::to_string(position)},
                                          {"Size", std::to_string(size)},
                                          {"Checksum", crc}},
                                         std::move(body)});
      engine.transport.SettleSent();
      LogEngine(engine, "[" + path + "] shrank while it was sent to [" + fetch.from + "]");
      return;
    }
    SpoolMessage chunk{MessageKind::kChunk,
                       "",
                       {{"Transfer", MessageHeader(fetch, "Transfer")},
                        {"Token", MessageHeader(fetch, "Token")},
                        {"Offset", std::to_string(position)},
                        {"Size", std::to_string(size)}},
                       std::move(body)};
    if (checksum.through == position) {
      checksum.crc = Crc32(chunk.body, checksum.crc);
      checksum.through += static_cast<int64_t>(got);
    }
    position += static_cast<int64_t>(got);
    if (position == size) {
      chunk.headers["Checksum"] =
          checksum.through == size ? ChecksumText(checksum.crc) : FileChecksumText(os, file, size);
      engine.transfers.sent_checksums.erase(fetch.from + "/" + MessageHeader(fetch, "Transfer"));
    }
    engine.transport.Send(fetch.from, std::move(chunk));
  } while (position < end);
  // The window has reached the servers before it counts as sent: a chunk whose publish failed is
  // done again now, not when some later message happens to go.
  engine.transport.SettleSent();
  // An upload's progress is what has gone on its way, as a download's is what has arrived.
  if (!upload.empty()) RecordTransfer(engine, upload, " bytes", std::to_string(position));
  LogEngine(engine, "Sent [" + path + "] from [" + std::to_string(offset) + "] to [" +
                        std::to_string(end) + "] of [" + std::to_string(size) + "] to [" +
                        fetch.from + "]");
}

namespace {

// The download under the number, with what its record says of it read once.
DownloadProgress& RecordedDownload(Engine& engine, const std::string& id) {
  DownloadProgress& download = engine.transfers.downloads.waiting[id];
  if (!download.known) {
    download.from =
        messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, id, "")).Computer;
    download.token = RecordedTransfer(engine, id, " token");
    download.to = RecordedTransfer(engine, id, " to");
    download.size = text::ByteCount(RecordedTransfer(engine, id, " size")).value_or(-1);
    download.known = true;
  }
  return download;
}

}  // namespace

DownloadProgress* KnownDownload(Engine& engine, const std::string& id) {
  if (!engine.transfers.downloads.waiting.contains(id)) return nullptr;
  return &RecordedDownload(engine, id);
}

void ReceiveChunk(Engine& engine, const std::string& id, const SpoolMessage& chunk) {
  std::optional<int64_t> offset = text::ByteCount(MessageHeader(chunk, "Offset"));
  std::optional<int64_t> size = text::ByteCount(MessageHeader(chunk, "Size"));
  if (!offset || !size) {
    LogEngine(engine, "Dropped a malformed chunk of transfer " + id);
    return;
  }
  DownloadProgress* download = &RecordedDownload(engine, id);
  std::string partial = PartialPath(download->to, id);
  if (download->size >= 0 && download->size != *size) {
    FailDownload(engine, id, "the file changed while it travelled");
    return;
  }
  int64_t held = HeldBytes(engine, partial);
  int64_t length = static_cast<int64_t>(chunk.body.size());
  if (held > *size || *offset + length > *size) {
    FailDownload(engine, id, "the file arrived damaged");
    return;
  }
  // The chunk with the checksum is the serving node's last, wherever it ends.
  bool last = chunk.headers.contains("Checksum");
  // A repeated chunk (the answer to a fetch sent again) or one after a gap: what is missing
  // comes with the next fetch.
  if (*offset != held || (length == 0 && *offset != *size && !last)) return;
  // Even an empty chunk makes the partial file, which an empty file's rename needs.
  try {
    if (std::string refusal = AppendToPart(engine, download->to, id, chunk.body, held == 0);
        !refusal.empty()) {
      FailDownload(engine, id, refusal);
      return;
    }
  } catch (const platform::FileError& e) {
    FailDownload(engine, id, e.what());
    return;
  }
  if (download->crc_through == held) {
    download->crc = Crc32(chunk.body, download->crc);
    download->crc_through += length;
  } else {
    download->crc_through = -1;
  }
  held += length;
  int64_t now = engine.pc.os.WallNanoseconds();
  if (length > 0) MovedOn(engine, id, *download, now);
  if (download->size < 0) {
    RecordTransfer(engine, id, " size", std::to_string(*size));
    download->size = *size;
  }
  download->held = held;
  if (held == *size) {
    RecordTransfer(engine, id, " bytes", std::to_string(held));
    Finish(engine, id, *download, partial, MessageHeader(chunk, "Checksum"));
    return;
  }
  if (last) {
    RecordTransfer(engine, id, " bytes", std::to_string(held));
    FailDownload(engine, id,
                 download->from + " sent " + text::GroupedNumber(held) + " of " +
                     text::GroupedNumber(*size) + " bytes");
    return;
  }
  download->heard_ns = now;
  if (download->asked_through < *size && download->asked_through - held <= kWindowBytes / 2) {
    AskForChunks(engine, id, std::max(download->asked_through, held), now);
  }
}

void RecordDownloadProgress(Engine& engine) {
  for (auto& [id, download] : engine.transfers.downloads.waiting) {
    if (download.held <= download.recorded) continue;
    RecordTransfer(engine, id, " bytes", std::to_string(download.held));
    download.recorded = download.held;
  }
}

void FailDownload(Engine& engine, const std::string& id, const std::string& why) {
  EndDownload(engine, id, "failed: " + why);
}

void CancelDownload(Engine& engine, const std::string& id) { EndDownload(engine, id, "cancelled"); }

bool KeepDownloadsMoving(Engine& engine, int64_t now_ns) {
  Downloads& downloads = engine.transfers.downloads;
  if (!downloads.taken_up) {
    downloads.taken_up = true;
    for (const std::string& id : UnfinishedTransfers(engine)) {
      if (!RecordedTransfer(engine, id, " to").empty()) downloads.waiting.try_emplace(id);
    }
  }
  bool busy = false;
  int64_t limit = downloads.waiting.empty() ? kStallLimitNs : StallLimitNs(engine);
  for (auto it = downloads.waiting.begin(); it != downloads.waiting.end();) {
    std::string id = it->first;
    // Asking again keeps the entry where it is; ending removes it, and it is not used after.
    DownloadProgress& download = it->second;
    ++it;
    // The stall is counted from here for one this run has not asked for yet.
    if (download.moved_ns == 0) download.moved_ns = now_ns;
    std::string state = RecordedTransfer(engine, id, " state");
    if (state == "cancel requested") {
      CancelDownload(engine, id);
      busy = true;
    } else if (state != "requested") {
      downloads.waiting.erase(id);
    } else if (now_ns - download.moved_ns >= limit) {
      EndStalled(engine, id, limit, ServerLives(engine, id));
      busy = true;
    } else if (now_ns - download.heard_ns >= download.quiet_ns) {
      // One taken up from an earlier run asks at once, and has not stalled yet.
      bool lives = ServerLives(engine, id);
      bool stalled = download.heard_ns != 0;
      if (stalled || !lives) NoteWaiting(engine, id, download, RecordedDownload(engine, id).from);
      if (!lives) continue;
      int64_t held = HeldBytes(engine, PartialPath(RecordedTransfer(engine, id, " to"), id));
      LogEngine(engine, "Asking again for transfer " + id + " from [" + std::to_string(held) + "]");
      // Before the ask, which may end the download and its entry.
      if (stalled) download.quiet_ns = std::min(2 * download.quiet_ns, kLongestQuietNs);
      AskForChunks(engine, id, held, now_ns);
      busy = true;
    }
  }
  return busy;
}

}  // namespace engine
