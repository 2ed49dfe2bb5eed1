/*
 * Handles both ends of a request between nodes to store, delete or list a path. The asking end
 * opens a transfer, sends its number and token with the path, and records the outcome in the
 * transfers databank. The serving end checks the path against its shared folder before it touches
 * a file, then answers under that number and token, or starts pulling the file for a store.
 * Uploads sent from here stay in a set in the engine, which a periodic pass checks against their
 * recorded states to carry out cancels.
 */
#include "engine/remote_files.h"

#include "base/text.h"
#include "databank/entries.h"
#include "engine/file_chunks.h"
#include "engine/transfer_service.h"
#include "messaging/urls.h"
#include "transfers/download_target.h"
#include "transfers/transfer_list.h"

namespace engine {
namespace {

// Splits at either kind of slash and drops empty steps, so C:\Share\\a/ gives C:, Share and a, and
// doubled or trailing slashes change no comparison.
std::vector<std::string> Steps(const std::string& path) {
  std::vector<std::string> steps;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (end > start) steps.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return steps;
}

// Tells the node that pulls the upload, once it has asked for a part, to stop: it drops what it
// holds. One that has not asked yet hears it when it does.
void CancelUpload(Engine& engine, const std::string& id) {
  std::string pull = RecordedTransfer(engine, id, " pull");
  if (!pull.empty()) {
    messaging::UrlRecord target =
        messaging::AnalyzeUrl(engine.pc.zelk, RecordedTransfer(engine, id, ""));
    try {
      engine.transport.Send(target.Computer,
                            {MessageKind::kRefused,
                             "",
                             {{"Transfer", pull},
                              {"Token", RecordedTransfer(engine, id, " pull token")},
                              {"Reason", "the upload was cancelled"}},
                             ""});
    } catch (const MessageTooBig& e) {
      // The pulling node stops at its next ask all the same; the cancel holds here.
      LogEngine(engine, "Transfer " + id + ": could not tell [" + target.Computer +
                            "] of the cancel: " + e.what());
    }
  }
  // Recorded only after the send: if that throws anything but MessageTooBig, the state stays
  // "cancel requested" and the upload stays in the set, so the next round tries again.
  RecordTransfer(engine, id, " state", "cancelled");
  LogEngine(engine, "Transfer " + id + " cancelled");
}

// Hands back the request's own Transfer and Token headers, which tie the answer to the transfer
// the asking node opened.
void Answer(Engine& engine, const SpoolMessage& request, const std::string& state,
            const std::string& body = "") {
  AnswerTransfer(engine, request.from, MessageHeader(request, "Transfer"),
                 MessageHeader(request, "Token"), state, body);
}

}  // namespace

bool InsideSharedFolder(const std::string& path, const std::string& shared) {
  if (shared.empty() || !PlainAbsolutePath(path) || !PlainAbsolutePath(shared + "\\")) return false;
  std::vector<std::string> inside = Steps(path);
  std::vector<std::string> folder = Steps(shared);
  // The path needs at least one step more than the folder, so the shared folder itself can be
  // neither deleted, listed nor overwritten.
  if (inside.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    // Whole steps are compared, not characters: with C:\Share shared, c:\share\a.txt passes, while
    // C:\Share2\a.txt fails at its second step.
    if (!text::EqualsIgnoreCase(inside[i], folder[i])) return false;
  }
  return true;
}

// Every outcome handled here ends up as the transfer's state, so the program that asked learns of
// a failure from the record and not from an exception.
void RequestRemote(Engine& engine, const std::string& action, const std::string& to_node,
                   const std::string& from_path, const std::string& to_path) {
  std::string records = transfers::TransfersDatabank(engine.pc);
  TransferTicket ticket = OpenTransfer(engine, "orv://" + to_node + "/" + to_path);
  const std::string& id = ticket.id;
  std::string prefix = "Transfer" + id;
  databank::Set(engine.pc.db, records, prefix + " action", action);
  // Any action other than "Copy" and "Delete" is sent as a listing.
  MessageKind kind = action == "Copy"     ? MessageKind::kStore
                     : action == "Delete" ? MessageKind::kDelete
                                          : MessageKind::kList;
  SpoolMessage message{
      kind, "", {{"Transfer", id}, {"Token", ticket.token}, {"Path", to_path}}, ""};
  if (action == "Copy") {
    databank::Set(engine.pc.db, records, prefix + " from", from_path);
    // Checked before anything is sent, so a missing file fails here and the other node never hears
    // of the transfer. The Stat below relies on it too, as its result is used unchecked.
    if (!engine.pc.os.IsFile(from_path)) {
      databank::Set(engine.pc.db, records, prefix + " state", "failed: no such file " + from_path);
      return;
    }
    databank::Set(engine.pc.db, records, prefix + " size",
                  std::to_string(engine.pc.os.Stat(from_path)->size));
    message.headers["Source"] = from_path;
  }
  std::string state = "requested";
  try {
    // An empty node name fails without asking the transport; Send giving false means that it knows
    // no such node.
    if (to_node.empty() || !engine.transport.Send(to_node, message)) {
      state = "failed: unknown node " + to_node;
    }
  } catch (const MessageTooBig& e) {
    state = std::string("failed: ") + e.what();
  }
  databank::Set(engine.pc.db, records, prefix + " state", state);
  // Only a copy that was really sent can be cancelled later, so failed ones, deletions and
  // listings stay out of the set.
  if (state == "requested" && action == "Copy") engine.transfers.uploads.under_way.insert(id);
  LogEngine(engine, "Asked [" + to_node + "] to " + WireName(kind) + " [" + to_path +
                        "] (transfer " + id + ")");
}

void ServeRemote(Engine& engine, const SpoolMessage& message) {
  std::string path = MessageHeader(message, "Path");
  std::string shared = Pathbook(engine, "ORVC Shared folder");
  // This test stands before the branches on the kind, so that store, delete and list are all bound
  // by it.
  if (!InsideSharedFolder(path, shared)) {
    std::string reason = shared.empty() ? "nothing is shared here" : "outside the shared folder";
    LogEngine(engine, "Refused to " + WireName(message.kind) + " [" + path + "] for [" +
                          message.from + "]: " + reason);
    Answer(engine, message, "failed: refused by " + engine.transport.node() + ": " + reason);
    return;
  }
  try {
    if (message.kind == MessageKind::kStore) {
      // An upload writes where a download may, and replaces nothing: the other node's file is
      // no reason to lose one of this node.
      transfers::DownloadTarget target = transfers::OpenDownloadTarget(engine.pc.zelk, path);
      std::string refusal = target.refusal;
      if (refusal.empty()) {
        // FindIn gives the name found in the target folder, and that name goes into the refusal
        // sent back.
        if (std::optional<std::string> there = engine.pc.os.FindIn(*target.folder, target.name)) {
          refusal = *there + " is there already";
        }
      }
      if (!refusal.empty()) {
        LogEngine(engine, "Refused to store [" + path + "] for [" + message.from + "]: " + refusal);
        Answer(engine, message, "failed: refused by " + engine.transport.node() + ": " + refusal);
        return;
      }
      // The answer follows once the whole file is in place.
      PullUpload(engine, message, path);
      return;
    }
    if (message.kind == MessageKind::kDelete) {
      engine.pc.os.Remove(path);
      Answer(engine, message, "done");
    } else {
      // Names joined by "|", which no Windows file name holds.
      std::string listing;
      // A folder holding a.txt and b.txt is answered as a.txt|b.txt, an empty one with an empty
      // body.
      for (const std::string& name : engine.pc.os.ListFolder(path)) {
        listing += (listing.empty() ? "" : "|") + name;
      }
      Answer(engine, message, "done", listing);
    }
    LogEngine(engine,
              "Did " + WireName(message.kind) + " [" + path + "] for [" + message.from + "]");
  } catch (const platform::FileError& e) {
    // A file error becomes the answer, so the asking node's transfer does not stay open; other
    // exceptions go on to the caller.
    Answer(engine, message, std::string("failed: ") + e.what());
  }
}

// Gives whether a cancel was carried out in this round.
bool EndCancelledUploads(Engine& engine) {
  Uploads& uploads = engine.transfers.uploads;
  if (!uploads.taken_up) {
    // The set lives in memory only, so the first round refills it from the recorded transfers;
    // without that, a cancel requested after a restart would go unnoticed.
    uploads.taken_up = true;
    for (const std::string& id : UnfinishedTransfers(engine)) {
      if (RecordedTransfer(engine, id, " action") == "Copy") uploads.under_way.insert(id);
    }
  }
  bool busy = false;
  for (auto it = uploads.under_way.begin(); it != uploads.under_way.end();) {
    std::string state = RecordedTransfer(engine, *it, " state");
    if (state == "cancel requested") {
      CancelUpload(engine, *it);
      busy = true;
    }
    // Only "requested" keeps an upload in the set. The state was read before the cancel, so an
    // upload just cancelled leaves too, as does one that is done or failed.
    it = state == "requested" ? std::next(it) : uploads.under_way.erase(it);
  }
  return busy;
}

}  // namespace engine
