#include "kestrix/transfer_manager.h"

#include <algorithm>

#include "base/byte_amount.h"
#include "base/text.h"
#include "kestrix/organizer.h"
#include "kestrix/transfer_order.h"

namespace kestrix {
namespace {

std::string LastPart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Notice EndNotice(const TransferRow& row) {
  const transfers::Transfer& transfer = row.transfer;
  std::string name = LastPart(transfer.url);
  if (row.phase == Phase::kDone) return {"Transfer done", name + " is at " + transfer.to};
  std::string why =
      transfer.state.starts_with("failed: ") ? transfer.state.substr(8) : transfer.state;
  return {"Transfer failed", name + ": " + why};
}

void MeasureSpeed(TransferManager& manager, TransferRow& row, double now) {
  auto [found, fresh] =
      manager.samples.try_emplace(row.transfer.id, SpeedSample{row.transfer.bytes, now, {}});
  SpeedSample& sample = found->second;
  double elapsed = platform::SecondsBetween(sample.seconds, now);
  if (!fresh && elapsed >= kSpeedSeconds) {
    sample.speed = std::max(0.0, static_cast<double>(row.transfer.bytes - sample.bytes) / elapsed);
    sample.bytes = row.transfer.bytes;
    sample.seconds = now;
  }
  row.speed = sample.speed;
}

}  // namespace

Phase PhaseOf(const std::string& state) {
  if (state == "done") return Phase::kDone;
  if (state.starts_with("failed")) return Phase::kFailed;
  if (state.starts_with("cancel")) return Phase::kCancelled;
  return Phase::kRunning;
}

void RefreshTransfers(Kestrix& kestrix) {
  TransferManager& manager = kestrix.transfers;
  double now = kestrix.pc.os.Now().SecondsSinceMidnight();
  std::map<std::string, Phase> phases;
  manager.rows.clear();
  for (transfers::Transfer& transfer : transfers::ListTransfers(kestrix.pc)) {
    TransferRow row;
    row.phase = PhaseOf(transfer.state);
    row.transfer = std::move(transfer);
    const std::string& id = row.transfer.id;
    if (row.phase == Phase::kRunning) MeasureSpeed(manager, row, now);
    auto before = manager.phases.find(id);
    bool was_running = before == manager.phases.end() || before->second == Phase::kRunning;
    bool ended = row.phase == Phase::kDone || row.phase == Phase::kFailed;
    if (manager.looked && was_running && ended) kestrix.notices.push_back(EndNotice(row));
    phases[id] = row.phase;
    if (!manager.cleared.contains(id)) manager.rows.push_back(std::move(row));
  }
  std::erase_if(manager.samples, [&](const auto& sample) {
    auto phase = phases.find(sample.first);
    return phase == phases.end() || phase->second != Phase::kRunning;
  });
  manager.phases = std::move(phases);
  manager.looked = true;
  OrderTransfers(manager);
}

bool CanCancel(const TransferRow& row) { return row.phase == Phase::kRunning; }
bool CanRetry(const TransferRow& row) {
  // A cancel ends with the state "cancelled"; until then the transfer is still being ended.
  return row.phase == Phase::kFailed || row.transfer.state == "cancelled";
}
bool CanOpenFolder(const TransferRow& row) {
  return row.phase == Phase::kDone && !row.transfer.to.empty();
}

void CancelTransfer(Kestrix& kestrix, const std::string& id) {
  const TransferRow* row = FindTransfer(kestrix, id);
  std::string& report = kestrix.transfers.report;
  if (!row) {
    report = "There is no transfer " + id;
  } else if (!CanCancel(*row)) {
    report = "Transfer " + id + " is not running";
  } else if (transfers::RequestCancel(kestrix.pc, id)) {
    report = "Transfer " + id + " is being cancelled";
  } else {
    report = "Transfer " + id + " could not be cancelled";
  }
  RefreshTransfers(kestrix);
}

void RetryTransfer(Kestrix& kestrix, const std::string& id) {
  const TransferRow* row = FindTransfer(kestrix, id);
  std::string& report = kestrix.transfers.report;
  if (!row) {
    report = "There is no transfer " + id;
  } else if (!CanRetry(*row)) {
    report = "Transfer " + id +
             (row->phase == Phase::kCancelled ? " is still being cancelled"
                                              : " has neither failed nor been cancelled");
  } else if (transfers::RequestRetry(kestrix.pc, id)) {
    // The new transfer takes its row: the one that ended leaves the view.
    report = "Transfer " + id + " is asked for again";
    kestrix.transfers.cleared.insert(id);
  } else {
    report = "Transfer " + id + " could not be asked for again";
  }
  RefreshTransfers(kestrix);
}

void ClearFinished(Kestrix& kestrix) {
  TransferManager& manager = kestrix.transfers;
  int cleared = 0;
  for (const TransferRow& row : manager.rows) {
    if (row.phase == Phase::kRunning || row.transfer.state == "cancel requested") continue;
    manager.cleared.insert(row.transfer.id);
    ++cleared;
  }
  manager.report = "Cleared " + text::CountOf(cleared, "finished transfer");
  RefreshTransfers(kestrix);
}

std::optional<std::string> FolderToOpen(Kestrix& kestrix, const std::string& id) {
  const TransferRow* row = FindTransfer(kestrix, id);
  if (!row || !CanOpenFolder(*row)) return std::nullopt;
  // The file on this computer: the one an upload reads, or the one a download wrote.
  const std::string& file = row->transfer.to;
  size_t slash = file.find_last_of('\\');
  if (slash == std::string::npos) return std::nullopt;
  // A file at the root of a drive lies in the drive's root folder, "C:\".
  return file.substr(0, slash == 2 && file[1] == ':' ? 3 : slash);
}

const TransferRow* FindTransfer(const Kestrix& kestrix, const std::string& id) {
  for (const TransferRow& row : kestrix.transfers.rows) {
    if (row.transfer.id == id) return &row;
  }
  return nullptr;
}

std::optional<int> PercentDone(const TransferRow& row) {
  if (row.phase == Phase::kDone) return 100;
  // Only a transfer under way may show that something happens without saying how much.
  if (row.transfer.size <= 0) return row.phase == Phase::kRunning ? std::nullopt : std::optional(0);
  return static_cast<int>(
      std::clamp<int64_t>(row.transfer.bytes * 100 / row.transfer.size, 0, 100));
}

std::string ProgressText(const TransferRow& row) {
  const transfers::Transfer& transfer = row.transfer;
  if (transfer.size >= 0) {
    return text::AmountText(static_cast<double>(transfer.bytes)) + " of " +
           text::AmountText(static_cast<double>(transfer.size));
  }
  return transfer.bytes > 0 ? text::AmountText(static_cast<double>(transfer.bytes)) : std::string{};
}

std::string SpeedText(const TransferRow& row) {
  return row.speed ? text::AmountText(*row.speed) + "/s" : std::string{};
}

}  // namespace kestrix
