// The transfer service: it takes the messages that programs of this computer write into the ZELK
// folder and carries out downloads from other nodes. A node serves a file only when its local
// collection offers it; the file travels in chunks (see file_chunks.h) and is written at the path
// its own computer asked for, under another name first. Every transfer is recorded in the transfers
// databank (Pathbook key "ORVC Transfers"), where the window can follow it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/checksum.h"
#include "engine/file_chunks.h"
#include "engine/transport/transport.h"

namespace engine {

struct Engine;

// The uploads of this node under way, by transfer number, so that a program's cancel of one is
// carried out.
struct Uploads {
  std::set<std::string> under_way;
  bool taken_up = false;  // whether the ones an earlier run left unfinished are among them
};

// What the transfer service keeps between its rounds.
struct TransferState {
  Downloads downloads;
  // The files this node serves, by asking node and transfer number.
  std::map<std::string, SentChecksum> sent_checksums;
  Uploads uploads;
};

// A header of a message; empty when it has none.
std::string MessageHeader(const SpoolMessage& message, const char* name);
// A path a node may be asked for: absolute, on a drive, without any ".." step.
bool PlainAbsolutePath(const std::string& path);

// A field of a transfer's record ("" for its url, " state", " to", " bytes", ...), in the
// transfers databank (transfers/transfer_list.h).
void RecordTransfer(Engine& engine, const std::string& id, const std::string& field,
                    const std::string& value);
std::string RecordedTransfer(Engine& engine, const std::string& id, const std::string& field);

// The numbers of the transfers recorded as under way ("requested" or "cancel requested").
std::vector<std::string> UnfinishedTransfers(Engine& engine);

// A transfer this node asks of another: its number in the transfers databank, and a token drawn
// at random that every answer must carry.
struct TransferTicket {
  std::string id;
  std::string token;
};
// Records the transfer of the url ("orv://node/path") and gives its ticket.
TransferTicket OpenTransfer(Engine& engine, const std::string& url);
// Tells the node that asked for a transfer how it went; the answer names its number and token.
void AnswerTransfer(Engine& engine, const std::string& to, const std::string& id,
                    const std::string& token, const std::string& state,
                    const std::string& body = "");
// Takes up an upload that another node asked of this one (found allowed), by pulling the file.
void PullUpload(Engine& engine, const SpoolMessage& store, const std::string& to);
bool WatchZelk(Engine& engine);
void ServeFetch(Engine& engine, const SpoolMessage& message);
void ReceiveTransfer(Engine& engine, const SpoolMessage& message);

}  // namespace engine
