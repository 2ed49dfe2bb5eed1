// Any text splits into a URL's parts; and a URL made of a computer and a path gives back both, as
// a download's answer is matched to the computer it was asked of, with a look at the registry or
// without.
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
  std::string url = messaging::ComposeUrl(computer, path);
  messaging::UrlRecord record = messaging::AnalyzeUrl(zelk, url);
  fuzzing::Require(record == messaging::UrlRecord{"orv", computer, path},
                   url + " split into [" + record.Protocol + "] [" + record.Computer + "] [" +
                       record.Path + "]");
  fuzzing::Require(messaging::ParseUrl(url) == record, url + " split without a look differs");
  return 0;
}
