#include "transfers/transfer_list.h"

#include <charconv>

#include "databank/entries.h"
#include "databank/paths.h"
#include "databank/serials.h"
#include "messaging/transfers.h"
#include "messaging/urls.h"
#include "status/registry.h"

namespace transfers {
namespace {

// Where the transfer service keeps its records when C:\Pathbook names no other place.
constexpr const char* kDefaultRecords = "C:\\ORV\\Engine\\Transfers.dat";
constexpr const char* kSendingProcess = "KSX";

std::string Records(node::Computer& pc) {
  std::string path = databank::Query(pc.db, databank::kPathbook, "ORVC Transfers");
  return path.empty() ? kDefaultRecords : path;
}

// A field of a transfer's record: "" for its url, " state", " to", " bytes", ...
std::string Field(node::Computer& pc, const std::string& id, const char* field) {
  return databank::Query(pc.db, Records(pc), "Transfer" + id + field);
}

int64_t Count(const std::string& text, int64_t fallback) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() ? value : fallback;
}

bool Ended(const std::string& state) {
  return state == "done" || state.starts_with("failed") || state == "cancel requested";
}

}  // namespace

std::vector<Transfer> ListTransfers(node::Computer& pc) {
  std::vector<Transfer> list;
  std::string me = status::RetrieveLocalID(pc.status);
  for (int32_t n = databank::NextSerial(pc.db, Records(pc), "Transfer") - 1; n >= 1; --n) {
    std::string id = std::to_string(n);
    Transfer transfer{id, Field(pc, id, ""), Field(pc, id, " to"), Field(pc, id, " state")};
    transfer.size = Count(Field(pc, id, " size"), -1);
    transfer.bytes = Count(Field(pc, id, " bytes"), 0);
    // An upload's record names its target; the file comes from here.
    std::string from = Field(pc, id, " from");
    if (!from.empty()) {
      transfer.upload = true;
      transfer.to = transfer.url;
      transfer.url = "orv://" + me + "/" + from;
    }
    list.push_back(std::move(transfer));
  }
  return list;
}

bool RequestCancel(node::Computer& pc, const std::string& id) {
  if (Field(pc, id, "").empty() || Ended(Field(pc, id, " state"))) return false;
  databank::Set(pc.db, Records(pc), "Transfer" + id + " state", "cancel requested");
  return true;
}

bool RequestRetry(node::Computer& pc, const std::string& id) {
  std::string url = Field(pc, id, "");
  if (url.empty() || !Field(pc, id, " state").starts_with("failed")) return false;
  messaging::UrlRecord at = messaging::AnalyzeUrl(pc.zelk, url);
  std::string from = Field(pc, id, " from");
  if (!from.empty()) {
    return messaging::RequestUpload(pc.zelk, kSendingProcess, at.Computer, from, at.Path, 0);
  }
  if (!Field(pc, id, " action").empty()) return false;  // only copies are tried again
  return messaging::RequestDownload(pc.zelk, kSendingProcess, at.Computer, at.Path, 0,
                                    Field(pc, id, " to"));
}

std::vector<UserMessage> UserMessages(node::Computer&) { return {}; }

}  // namespace transfers
