// A computer with Kestrix on it, for tests of its model and its window: C:\Pathbook names the
// collection, the transfers databank and the ZELK folder, STATUS names the Local ID PC1, and file
// dates are shown in UTC so that the expected texts hold on every host.
#pragma once

#include <cstdint>
#include <string>

#include "kestrix/kestrix.h"
#include "support/temp_prefix.h"
#include "support/transfer_records.h"

namespace testing_support {

inline constexpr const char* kCollection = "C:\\ORV\\Nimbo\\Nimbo.dat";
inline constexpr const char* kTransfers = "C:\\ORV\\Engine\\Transfers.dat";
inline constexpr const char* kZelk = "C:\\ORV\\ZELK";
// 12-11-2005 19:16:05 and 01-02-2006 08:30:00, in seconds since the epoch.
inline constexpr int64_t kFirstDate = 1134328565;
inline constexpr int64_t kSecondDate = 1136190600;

class KestrixComputer {
 public:
  KestrixComputer();

  TempPrefix p;
  kestrix::Kestrix kestrix;

  // A file with these bytes, last written at the date (seconds since the epoch).
  void WriteFile(const std::string& path, const std::string& bytes, int64_t date = kFirstDate);
  // Fields of a transfer's record, as the transfer service writes them ("" for its url).
  void Record(const std::string& id, const std::string& field, const std::string& value);
  void Record(const std::string& id, const TransferFields& fields);
  // A download of orv://PC2/C:\Music\<name> to C:\Downloads\<name>, in that state.
  void RecordDownload(const std::string& id, const std::string& name, const std::string& state);
  std::string Recorded(const std::string& id, const std::string& field);
};

}  // namespace testing_support
