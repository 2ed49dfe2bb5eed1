// The transfer manager: the transfers of this computer, newest first, with their progress and
// speed, and the actions that fit each: cancel one that runs, retry one that failed, open the
// folder of one that finished. A transfer that ends done or failed is told once as a notice.
#pragma once

#include <optional>
#include <string>

#include "kestrix/kestrix.h"

namespace kestrix {

// Speeds are measured over at least this long, so that they do not jump with every look.
inline constexpr double kSpeedSeconds = 1.0;

void RefreshTransfers(Kestrix& kestrix);
Phase PhaseOf(const std::string& state);

bool CanCancel(const TransferRow& row);
bool CanRetry(const TransferRow& row);
bool CanOpenFolder(const TransferRow& row);
// Each reports in the manager's `report` and looks at the transfers again.
void CancelTransfer(Kestrix& kestrix, const std::string& id);
// Asks for a failed or cancelled transfer again; the new transfer the engine makes takes the
// place of its row.
void RetryTransfer(Kestrix& kestrix, const std::string& id);
// Takes the transfers that ended (done, failed, cancelled) out of the view; one asked for again
// comes back as a new transfer.
void ClearFinished(Kestrix& kestrix);
// The folder on this computer that holds the finished transfer's file; nothing when it has none.
std::optional<std::string> FolderToOpen(Kestrix& kestrix, const std::string& id);

const TransferRow* FindTransfer(const Kestrix& kestrix, const std::string& id);
// Of the whole size, 0 to 100; nothing while the size of one under way is unknown (its bar only
// shows that something happens), 0 for one that ended without a size.
std::optional<int> PercentDone(const TransferRow& row);
std::string ProgressText(const TransferRow& row);  // "5.0 MB of 20.0 MB"
std::string SpeedText(const TransferRow& row);     // "1.2 MB/s"; empty when not measured

}  // namespace kestrix
