#include "engine/file_chunks.h"

#include <algorithm>

#include "base/byte_count.h"
#include "engine/checksum.h"
#include "engine/engine.h"
#include "engine/membership.h"
#include "engine/transfer_service.h"
#include "messaging/download_target.h"
#include "messaging/urls.h"
#include "platform/process_info.h"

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
  std::string name = messaging::DownloadName(to);
  std::optional<platform::Folder> folder;
  if (first) {
    messaging::DownloadTarget target = messaging::OpenDownloadTarget(engine.pc.zelk, to);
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
  messaging::DownloadTarget target = messaging::OpenDownloadTarget(engine.pc.zelk, to);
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
  engine.downloads.waiting.erase(id);
  LogEngine(engine, "Received [" + RecordedTransfer(engine, id, "") + "] at [" + to + "]");
  AnswerUploader(engine, id, "done");
}

// Ends a download with the state, and removes what arrived of it.
void EndDownload(Engine& engine, const std::string& id, const std::string& state) {
  std::string to = RecordedTransfer(engine, id, " to");
  try {
    if (!to.empty() && engine.pc.os.IsFile(PartialPath(to, id))) {
      engine.pc.os.Remove(PartialPath(to, id));
    }
  } catch (const platform::FileError& e) {
    // The end is recorded all the same; what arrived stays where a person can remove it.
    LogEngine(engine, "Transfer " + id + ": cannot remove what arrived: " + e.what());
  }
  RecordTransfer(engine, id, " state", state);
  engine.downloads.waiting.erase(id);
  LogEngine(engine, "Transfer " + id + " " + state);
  AnswerUploader(engine, id, state);
}

// Fetches sent to an engine that is down would all be answered once it is back, each with a
// window of chunks that have mostly arrived by then: one asks when it lives again.
bool ServerLives(Engine& engine, const std::string& id) {
  messaging::UrlRecord source =
      messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, id, ""));
  return engine.transport.Alive(source.Computer, platform::WallClockNanoseconds(), kAliveForNs);
}

}  // namespace

std::string PartialPath(const std::string& target, const std::string& id) {
  return target + "." + id + ".part";  // as PartName names it in the target's folder
}

bool AskForChunks(Engine& engine, const std::string& id, int64_t offset, int64_t now_ns) {
  messaging::UrlRecord source =
      messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, id, ""));
  DownloadProgress& progress = engine.downloads.waiting[id];
  progress.heard_ns = now_ns;
  progress.asked_through = offset + kWindowBytes;
  SpoolMessage fetch{"fetch",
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
  return engine.transport.Send(source.Computer, std::move(fetch));
}

namespace {

// The checksum of the file sent so far to the asking node under this transfer, when it reaches
// up to the offset and the file is still as it was; else one started afresh, from the offset 0.
SentChecksum& ChecksumSentSoFar(Engine& engine, const SpoolMessage& fetch, platform::File& file,
                                int64_t offset) {
  std::map<std::string, SentChecksum>& sent = engine.sent_checksums;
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
      // The file shrank while it was being sent; the asking node will ask again and see.
      LogEngine(engine, "[" + path + "] changed while it was sent to [" + fetch.from + "]");
      return;
    }
    SpoolMessage chunk{"chunk",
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
      engine.sent_checksums.erase(fetch.from + "/" + MessageHeader(fetch, "Transfer"));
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
  DownloadProgress& download = engine.downloads.waiting[id];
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
  if (!engine.downloads.waiting.contains(id)) return nullptr;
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
  // A repeated chunk (the answer to a fetch sent again) or one after a gap: what is missing
  // comes with the next fetch.
  if (*offset != held || (length == 0 && *offset != *size)) return;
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
  int64_t now = platform::WallClockNanoseconds();
  download->heard_ns = now;
  if (download->asked_through < *size && download->asked_through - held <= kWindowBytes / 2) {
    AskForChunks(engine, id, std::max(download->asked_through, held), now);
  }
}

void RecordDownloadProgress(Engine& engine) {
  for (auto& [id, download] : engine.downloads.waiting) {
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
  Downloads& downloads = engine.downloads;
  if (!downloads.taken_up) {
    downloads.taken_up = true;
    for (const std::string& id : UnfinishedTransfers(engine)) {
      if (!RecordedTransfer(engine, id, " to").empty()) downloads.waiting.try_emplace(id);
    }
  }
  bool busy = false;
  for (auto it = downloads.waiting.begin(); it != downloads.waiting.end();) {
    std::string id = it->first;
    int64_t heard = it->second.heard_ns;
    ++it;  // asking again replaces the entry, which stays valid; ending removes it
    std::string state = RecordedTransfer(engine, id, " state");
    if (state == "cancel requested") {
      CancelDownload(engine, id);
      busy = true;
    } else if (state != "requested") {
      downloads.waiting.erase(id);
    } else if (now_ns - heard >= kQuietBeforeAskingAgainNs && ServerLives(engine, id)) {
      int64_t held = HeldBytes(engine, PartialPath(RecordedTransfer(engine, id, " to"), id));
      LogEngine(engine, "Asking again for transfer " + id + " from [" + std::to_string(held) + "]");
      AskForChunks(engine, id, held, now_ns);
      busy = true;
    }
  }
  return busy;
}

}  // namespace engine
