// Whatever a queue file holds, the reader takes entry after entry off its top until none is left,
// each removal making the file shorter, so no content can keep a queue stuck. And no text written
// into a queue can reach into the entry that follows it.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_computer.h"
#include "fuzz/require.h"
#include "interface_files/queue.h"

namespace {

constexpr const char* kQueue = "C:\\Net\\Fuzz.POF";

// The queue as a removal writes back what it keeps: each line, ended at CR LF or a lone CR,
// followed by CR LF. A removal ends the kept lines so, which makes a queue of lone CRs longer
// than it was by those bytes: the measure of progress is the length in that form.
size_t WrittenBackLength(const std::string& bytes) {
  size_t length = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t cr = bytes.find('\r', start);
    size_t end = cr == std::string::npos ? bytes.size() : cr;
    length += end - start + 2;
    start = end + 1;
    if (cr != std::string::npos && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return length;
}

void DrainsToTheEnd(fuzzing::FuzzComputer& computer, const std::string& bytes) {
  interface_files::Files& files = computer.pc().files;
  computer.prefix().Write(kQueue, bytes);
  while (!interface_files::ReadTopEntry(files, kQueue).empty()) {
    size_t before = WrittenBackLength(computer.prefix().Read(kQueue));
    interface_files::DeleteTopEntry(files, kQueue);
    fuzzing::Require(WrittenBackLength(computer.prefix().Read(kQueue)) < before,
                     "removing the top entry left the queue as long as it was");
  }
}

std::string TopOfQueueHolding(fuzzing::FuzzComputer& computer,
                              const std::vector<std::string>& texts) {
  computer.prefix().Write(kQueue, "");
  for (const std::string& text : texts) {
    interface_files::WriteEntry(computer.pc().files, kQueue, text);
  }
  return interface_files::ReadTopEntry(computer.pc().files, kQueue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzComputer& computer = fuzzing::Fresh();
  FuzzedDataProvider input(data, size);
  std::string first = input.ConsumeRandomLengthString(1024);
  std::string second = input.ConsumeRandomLengthString(1024);
  DrainsToTheEnd(computer, first + second + input.ConsumeRemainingBytesAsString());

  std::string first_alone = TopOfQueueHolding(computer, {first});
  std::string second_alone = TopOfQueueHolding(computer, {second});
  std::string top = TopOfQueueHolding(computer, {first, second});
  // A top entry without text gives way to the one after it.
  if (!first_alone.empty()) {
    fuzzing::Require(top == first_alone, "the entry after a text changed the text");
    interface_files::DeleteTopEntry(computer.pc().files, kQueue);
    fuzzing::Require(interface_files::ReadTopEntry(computer.pc().files, kQueue) == second_alone,
                     "the text of an entry changed the entry after it");
  }
  return 0;
}
