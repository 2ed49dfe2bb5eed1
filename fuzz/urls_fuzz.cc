// Any text splits into a URL's parts; and a URL made of a computer and a path gives back both, as
// a download's answer is matched to the computer it was asked of.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_computer.h"
#include "fuzz/require.h"
#include "messaging/urls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  messaging::Zelk& zelk = fuzzing::Fresh().pc().zelk;
  FuzzedDataProvider input(data, size);
  std::string computer = input.ConsumeRandomLengthString(64);
  std::string path = input.ConsumeRemainingBytesAsString();
  messaging::AnalyzeUrl(zelk, computer + path);
  if (computer.find('/') != std::string::npos) return 0;
  messaging::UrlRecord record = messaging::AnalyzeUrl(zelk, "orv://" + computer + "/" + path);
  fuzzing::Require(record == messaging::UrlRecord{"orv", computer, path},
                   "orv://" + computer + "/" + path + " split into [" + record.Protocol + "] [" +
                       record.Computer + "] [" + record.Path + "]");
  return 0;
}
