// Transfers recorded as the engine records them in its transfers databank, for a test that needs
// a record in place without running a transfer: the entry "Transfer<n>" holds the url and the
// entries "Transfer<n> to", " state", " size", " bytes", ... the rest.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "databank/store.h"

namespace testing_support {

// The fields of one record, each with its value, in the order they are written; the field "" is
// the url.
using TransferFields = std::vector<std::pair<std::string, std::string>>;

// The entry of one field of a record: "Transfer3 state" for 3 and " state".
std::string TransferKey(std::string_view number, std::string_view field);
std::string TransferKey(int number, std::string_view field);

// The record's lines as the databank file holds them, for a test that writes a whole file at once.
std::string TransferRecordText(int number, const TransferFields& fields);

// Sets each field of the record in the databank, one entry after the other.
void WriteTransferRecord(databank::Store& db, std::string_view databank, std::string_view number,
                         const TransferFields& fields);
void WriteTransferRecord(databank::Store& db, std::string_view databank, int number,
                         const TransferFields& fields);

}  // namespace testing_support
