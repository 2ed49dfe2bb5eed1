// The order of the transfer list: newest first until the user sorts it by a column; a second
// sort by the same column turns the order round. Rows that tie keep their newest-first order.
#pragma once

#include <optional>
#include <string_view>

#include "kestrix/kestrix.h"

namespace kestrix {

void SortTransfersBy(Kestrix& kestrix, TransferColumn column);
// Puts the rows into the order the user chose; run after every look at the transfers.
void OrderTransfers(TransferManager& manager);
// The column a word names ("source", "target", "state", "progress", "speed"), in any case.
std::optional<TransferColumn> TransferColumnNamed(std::string_view word);

}  // namespace kestrix
