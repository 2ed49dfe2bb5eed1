// The transfer service: it takes the messages that programs of this computer write into the ZELK
// folder and carries out downloads from other nodes. A node serves a file only when its local
// collection offers it; the file travels whole with its checksum and is written at the path its
// own computer asked for, under another name first. Every transfer is recorded in the transfers
// databank (Pathbook key "ORVC Transfers"), where the window can follow it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace engine {

// CRC-32 (the polynomial of zip and PNG), and as the text a message carries.
uint32_t Crc32(const std::string& bytes);
std::string ChecksumText(const std::string& bytes);
// A path a node may be asked for: absolute, on a drive, without any ".." step.
bool PlainAbsolutePath(const std::string& path);

std::string TransfersDatabank(Engine& engine);

// A transfer this node asks of another: its number in the transfers databank, and a token drawn
// at random that every answer must carry.
struct TransferTicket {
  std::string id;
  std::string token;
};
// Records the transfer of the url ("orv://node/path") and gives its ticket.
TransferTicket OpenTransfer(Engine& engine, const std::string& url);
bool WatchZelk(Engine& engine);
void ServeFetch(Engine& engine, const SpoolMessage& message);
void ReceiveTransfer(Engine& engine, const SpoolMessage& message);

}  // namespace engine
