// The transfers of this computer as the engine records them in its transfers databank (Pathbook
// key "ORVC Transfers"), and the two wishes a program may add to a record: stop it, or ask for it
// again. Any program of this computer may call these; only the engine carries transfers out.
//
// A record is the entries "Transfer<n>" (the url), "Transfer<n> state", " to", " size",
// " bytes", ... . A program asks to stop a running transfer by setting its state to
// "cancel requested"; the engine ends it at its next chunk or round. Deletions and directory
// listings that the engine records there too are no transfers of files and are not listed.
//
// The record keeps every unfinished transfer and only the newest finished ones; the engine moves
// older ones into a log beside it (engine/transfer_trim.h). Numbers are never drawn twice: the
// record holds the next number to draw and the lowest number it still holds, and between those
// the numbers of the transfers that moved out are gaps. A record without those two entries was
// written before anything moved out: numbered from 1 without gaps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "node/computer.h"
#include "transfers/user_messages.h"

namespace transfers {

struct Transfer {
  std::string id;     // its number in the transfers databank
  std::string url;    // "orv://node/path" it fetches (or sends, for an upload)
  std::string to;     // the virtual path it writes (or reads, for an upload)
  std::string state;  // "requested", "done", "failed: why", "cancel requested", "cancelled", ...
  int64_t size = -1;  // total bytes, -1 while unknown
  int64_t bytes = 0;  // bytes so far
  bool upload = false;
  std::string request;  // the id its asker drew for it, so that the asker can follow it
  // While one under way waits for its serving node: for what and since when ("waiting for PC2
  // since 21:04:10"); empty while bytes arrive.
  std::string waiting;
  bool operator==(const Transfer&) const = default;
};

// Whether a cancel may be asked for it: it runs, and no cancel was asked for yet.
bool Running(const Transfer& transfer);
// Whether it ended without its file, so that it may be asked for again.
bool FailedOrCancelled(const Transfer& transfer);

// The state as a person reads it: the state, and what a running one waits for.
std::string ShownState(const Transfer& transfer);

// The transfers databank of this computer.
std::string TransfersDatabank(node::Computer& pc);
// The entries of the record that hold the next number to draw and the lowest number it holds.
inline constexpr const char* kNextTransferKey = "Transfers next";
inline constexpr const char* kFirstTransferKey = "Transfers first";
// The number of the newest transfer recorded so far; 0 when there was none.
int32_t LastTransferNumber(node::Computer& pc);

// The transfers of this computer, newest first.
std::vector<Transfer> ListTransfers(node::Computer& pc);
// The transfer of that number; nothing when there is none.
std::optional<Transfer> FindTransfer(node::Computer& pc, const std::string& id);
// Asks the engine to stop a running transfer: its state becomes "cancel requested", which the
// engine turns into "cancelled" (and removes the partial file). False when it is not running.
bool RequestCancel(node::Computer& pc, const std::string& id);
// Asks again for a transfer that failed or was cancelled (a new request for the same url and
// target, through the same way the download dialog asks: the ZELK folder), going on from the
// bytes a stalled one kept. False when it cannot be retried.
bool RequestRetry(node::Computer& pc, const std::string& id);

}  // namespace transfers
