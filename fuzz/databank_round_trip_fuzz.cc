// Whatever a databank file holds to begin with, every value Set writes is what Query reads back,
// through appends, in-place overwrites and rewrites, for every key written so far.
#include <fuzzer/FuzzedDataProvider.h>

#include <map>

#include "base/text.h"
#include "databank/entries.h"
#include "databank/line_format.h"
#include "fuzz/fuzz_computer.h"
#include "fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr const char* kBank = "C:\\Net\\Fuzz.dat";
  fuzzing::FuzzComputer& computer = fuzzing::Fresh();
  FuzzedDataProvider input(data, size);
  computer.prefix().Write(kBank, input.ConsumeRandomLengthString(4096));
  databank::Store& db = computer.pc().db;
  std::map<std::string, std::string> written;  // upper-cased trimmed key -> trimmed value
  while (input.remaining_bytes() > 0) {
    std::string key = databank::OneLine(input.ConsumeRandomLengthString(64));
    std::string value = databank::OneLine(input.ConsumeRandomLengthString(256));
    std::string_view trimmed_value = text::Trim(value);
    // A key ends at its first "=", and a rewrite drops a line whose text ends with "=".
    if (text::Trim(key).empty() || key.find('=') != std::string::npos ||
        text::EndsWith(trimmed_value, "=")) {
      continue;
    }
    databank::Set(db, kBank, key, value);
    written[text::Upper(text::Trim(key))] = trimmed_value;
    for (const auto& [k, v] : written) {
      std::string read = databank::Query(db, kBank, k);
      // A value that differs only in letter case is not written again.
      fuzzing::Require(text::EqualsIgnoreCase(read, v),
                       "Query [" + k + "] read [" + read + "] after Set wrote [" + v + "]");
    }
  }
  return 0;
}
