/*
 * Puts a transfer record together as file text or as databank entries, both with names from
 * TransferKey, so a lookup finds the same entries either way.
 */
#include "support/transfer_records.h"

#include "databank/entries.h"

namespace testing_support {

std::string TransferKey(std::string_view number, std::string_view field) {
  return "Transfer" + std::string(number) + std::string(field);
}

std::string TransferKey(int number, std::string_view field) {
  return TransferKey(std::to_string(number), field);
}

std::string TransferRecordText(int number, const TransferFields& fields) {
  std::string text;
  // Field " state" with value "done" of record 3 gives the line "Transfer3 state=done"; the blank
  // that parts number and field comes from the field itself.
  for (const auto& [field, value] : fields)
    text += TransferKey(number, field) + "=" + value + "\r\n";
  return text;
}

void WriteTransferRecord(databank::Store& db, std::string_view databank, std::string_view number,
                         const TransferFields& fields) {
  for (const auto& [field, value] : fields)
    databank::Set(db, databank, TransferKey(number, field), value);
}

void WriteTransferRecord(databank::Store& db, std::string_view databank, int number,
                         const TransferFields& fields) {
  WriteTransferRecord(db, databank, std::to_string(number), fields);
}

}  // namespace testing_support
