// A received text is split into sender and message whatever it holds; and a text that carries a
// sender's header names that sender, whatever its message says.
#include <fuzzer/FuzzedDataProvider.h>

#include "base/text.h"
#include "fuzz/fuzz_computer.h"
#include "fuzz/require.h"
#include "interface_files/source_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  interface_files::Files& files = fuzzing::Fresh().pc().files;
  interface_files::LocalId local_id = [] { return std::string("PC1"); };
  FuzzedDataProvider input(data, size);
  std::string source = input.ConsumeRandomLengthString(64);
  std::string body = input.ConsumeRemainingBytesAsString();
  interface_files::SplitSourceHeader(files, local_id, source + body);
  interface_files::TrimEntryText(body);

  std::string_view sender = text::Trim(source);
  if (sender.empty() || sender == "0.0.0.0" || source.find_first_of("\r\n") != std::string::npos) {
    return 0;
  }
  std::string sent = interface_files::AddSourceHeader(local_id, source, body);
  if (sent.empty()) return 0;
  interface_files::SourcedText received = interface_files::SplitSourceHeader(files, local_id, sent);
  fuzzing::Require(received.Source == sender, "sent by [" + std::string(sender) +
                                                  "], received from [" + received.Source + "]");
  return 0;
}
