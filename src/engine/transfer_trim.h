// Keeps the transfer record of this computer small: every unfinished transfer stays in it, and of
// the finished ones the newest kKeptFinishedTransfers; older ones move, a line each, into a log
// beside the record (Transfers.dat's is Transfers.log), written before they leave the record so
// that a kill in between loses none (it may write a line twice). Whoever reads the record, the
// engine at its start, `orv get` or `orv transfers`, then reads as much after twenty thousand
// transfers as after a few hundred.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace engine {

// Enough to find a download of the last weeks in `orv transfers` or Kestrix, few enough that a
// program that reads the whole record (to list it, or to find the number of the newest) spends
// on it no more than on the rest of its start.
inline constexpr int32_t kKeptFinishedTransfers = 500;
// How far the record may grow past that before it is trimmed again, so that the rewrite of the
// record is done once in so many transfers rather than at every one.
inline constexpr int32_t kTrimSlack = 50;

// The number the next transfer takes; never one taken before, whatever moved out of the record.
int32_t NextTransferNumber(Engine& engine);
// The lowest number the record may still hold.
int32_t FirstTransferNumber(Engine& engine);

// Trims the record when its numbers span more than the kept ones and the slack. The engine calls
// it at its start and before it opens a transfer, when no record is half written; it takes the
// record's turn, so a cancel asked meanwhile by another program waits and is kept. A trim that
// fails (a full disk) leaves the record whole and is logged.
void TrimTransfersWhenDue(Engine& engine);

// The log that the transfers leaving the record databank at `path` move into.
std::string TransferLogPath(const std::string& path);

}  // namespace engine
