#include "kestrix/transfer_order.h"

#include <algorithm>
#include <array>

#include "base/case_folding.h"
#include "base/text.h"
#include "kestrix/transfer_manager.h"

namespace kestrix {
namespace {

constexpr std::array<std::pair<TransferColumn, std::string_view>, 5> kColumnNames = {{
    {TransferColumn::kSource, "source"},
    {TransferColumn::kTarget, "target"},
    {TransferColumn::kState, "state"},
    {TransferColumn::kProgress, "progress"},
    {TransferColumn::kSpeed, "speed"},
}};

// What the Source and Target columns show: an upload goes from the file here to its url.
const std::string& SourceOf(const transfers::Transfer& t) { return t.upload ? t.to : t.url; }
const std::string& TargetOf(const transfers::Transfer& t) { return t.upload ? t.url : t.to; }

// Gives whether a comes before b in the column, ascending; names compare as a reader does, with
// case folded.
bool Before(const TransferRow& a, const TransferRow& b, TransferColumn column) {
  switch (column) {
    case TransferColumn::kSource:
      return text::CaseFolded(SourceOf(a.transfer)) < text::CaseFolded(SourceOf(b.transfer));
    case TransferColumn::kTarget:
      return text::CaseFolded(TargetOf(a.transfer)) < text::CaseFolded(TargetOf(b.transfer));
    case TransferColumn::kState:
      return a.transfer.state < b.transfer.state;
    case TransferColumn::kProgress:
      // A transfer whose size is not known yet counts as not begun.
      return PercentDone(a).value_or(-1) < PercentDone(b).value_or(-1);
    case TransferColumn::kSpeed:
      return a.speed.value_or(-1) < b.speed.value_or(-1);
  }
  return false;
}

// Transfers are numbered as the engine makes them.
bool Newer(const TransferRow& a, const TransferRow& b) {
  const std::string& x = a.transfer.id;
  const std::string& y = b.transfer.id;
  return x.size() != y.size() ? x.size() > y.size() : x > y;
}

}  // namespace

void SortTransfersBy(Kestrix& kestrix, TransferColumn column) {
  TransferOrder& order = kestrix.transfers.order;
  order.descending = order.column == column && !order.descending;
  order.column = column;
  OrderTransfers(kestrix.transfers);
}

void OrderTransfers(TransferManager& manager) {
  const TransferOrder& order = manager.order;
  if (!order.column) return;
  TransferColumn column = *order.column;
  std::sort(manager.rows.begin(), manager.rows.end(),
            [&](const TransferRow& a, const TransferRow& b) {
              if (Before(a, b, column)) return !order.descending;
              if (Before(b, a, column)) return order.descending;
              return Newer(a, b);
            });
}

std::optional<TransferColumn> TransferColumnNamed(std::string_view word) {
  for (const auto& [column, name] : kColumnNames) {
    if (text::EqualsIgnoreCase(word, name)) return column;
  }
  return std::nullopt;
}

}  // namespace kestrix
