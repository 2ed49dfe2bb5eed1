#include "transfers/transfer_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "base/byte_count.h"
#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "databank/swap.h"
#include "transfers/requests.h"

namespace transfers {
namespace {

using Entries = std::map<std::string, std::string>;

std::string Field(const Entries& entries, const std::string& id, const std::string& field) {
  auto it = entries.find(text::Upper("Transfer" + id + field));
  return it == entries.end() ? std::string{} : it->second;
}

// The record of a transfer of a file; nothing for a deletion, a listing or a number without one.
std::optional<Transfer> FromRecord(const Entries& entries, const std::string& id) {
  Transfer transfer;
  transfer.id = id;
  transfer.url = Field(entries, id, "");
  std::string action = Field(entries, id, " action");
  if (transfer.url.empty() || (!action.empty() && action != "Copy")) return std::nullopt;
  // An upload of this computer names the file it reads; one that another computer sends here is
  // pulled like a download, into " to".
  transfer.upload = action == "Copy";
  transfer.to = Field(entries, id, transfer.upload ? " from" : " to");
  transfer.state = Field(entries, id, " state");
  transfer.size = text::ByteCount(Field(entries, id, " size")).value_or(-1);
  transfer.bytes = text::ByteCount(Field(entries, id, " bytes")).value_or(0);
  transfer.request = Field(entries, id, " request");
  if (Running(transfer)) transfer.waiting = Field(entries, id, " waiting");
  return transfer;
}

int32_t NumberOf(const Entries& entries, const std::string& key) {
  auto it = entries.find(text::Upper(key));
  return it == entries.end() ? 0 : text::LeadingNumber(it->second);
}

// The numbers from the lowest the record holds to the newest, gaps and all.
std::pair<int32_t, int32_t> NumberSpan(const Entries& entries) {
  int32_t first = std::max(NumberOf(entries, kFirstTransferKey), 1);
  int32_t next = NumberOf(entries, kNextTransferKey);
  if (next > 0) return {first, next - 1};
  int32_t last = first - 1;
  while (!Field(entries, std::to_string(last + 1), "").empty()) ++last;
  return {first, last};
}

bool TransferNumber(const std::string& id) {
  return !id.empty() && id.size() < 10 && id.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool Running(const Transfer& transfer) { return transfer.state == "requested"; }

bool FailedOrCancelled(const Transfer& transfer) {
  return transfer.state.starts_with("failed") || transfer.state == "cancelled";
}

std::string ShownState(const Transfer& transfer) {
  return transfer.waiting.empty() ? transfer.state : transfer.state + ", " + transfer.waiting;
}

std::string TransfersDatabank(node::Computer& pc) {
  std::string path = databank::Query(pc.db, databank::kPathbook, "ORVC Transfers");
  return path.empty() ? "C:\\ORV\\Engine\\Transfers.dat" : path;
}

int32_t LastTransferNumber(node::Computer& pc) {
  return NumberSpan(databank::PeekAll(pc.db, TransfersDatabank(pc))).second;
}

std::vector<Transfer> ListTransfers(node::Computer& pc) {
  Entries entries = databank::PeekAll(pc.db, TransfersDatabank(pc));
  std::vector<Transfer> transfers;
  auto [first, last] = NumberSpan(entries);
  for (int32_t n = last; n >= first; --n) {
    if (std::optional<Transfer> transfer = FromRecord(entries, std::to_string(n))) {
      transfers.push_back(std::move(*transfer));
    }
  }
  return transfers;
}

std::optional<Transfer> FindTransfer(node::Computer& pc, const std::string& id) {
  if (!TransferNumber(id)) return std::nullopt;
  return FromRecord(databank::PeekAll(pc.db, TransfersDatabank(pc)), id);
}

bool RequestCancel(node::Computer& pc, const std::string& id) {
  std::string name = TransfersDatabank(pc);
  // From the look at the state to the request, so that the engine cannot end the transfer in
  // between and have it marked for a cancel that nothing will ever carry out.
  platform::FolderLock turn = databank::TakeTurn(pc.db, name, databank::ResolvePath(pc.db, name),
                                                 platform::LockKind::kExclusive);
  std::optional<Transfer> transfer = FindTransfer(pc, id);
  if (!transfer || !Running(*transfer)) return false;
  databank::Set(pc.db, name, "Transfer" + id + " state", "cancel requested");
  return true;
}

bool RequestRetry(node::Computer& pc, const std::string& id) {
  if (!TransferNumber(id)) return false;
  Entries entries = databank::PeekAll(pc.db, TransfersDatabank(pc));
  std::optional<Transfer> transfer = FromRecord(entries, id);
  // An upload that another computer sends here is that computer's to ask for again.
  bool sent_here = !Field(entries, id, " upload").empty();
  if (!transfer || sent_here || !FailedOrCancelled(*transfer)) return false;
  if (transfer->upload) {
    return transfers::RequestUpload(pc.zelk, "", "", transfer->to, transfer->url,
                                    transfers::kUrlAddress);
  }
  return transfers::RequestDownload(pc.zelk, "", "", transfer->url, transfers::kUrlAddress,
                                    transfer->to, {.request = {}, .resumes = id, .replace = false});
}

}  // namespace transfers
