// Whatever a program of this computer puts into the post office, the engine carries or drops it
// and the post office is empty afterwards; and any text that arrives from another node is routed
// or dropped.
#include <fuzzer/FuzzedDataProvider.h>

#include "engine/delivery.h"
#include "engine/post_office.h"
#include "fuzz/fuzz_computer.h"
#include "fuzz/require.h"
#include "interface_files/queue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr const char* kPostOffice = "C:\\Net\\PO.POF";
  fuzzing::FuzzComputer& computer = fuzzing::Fresh();
  FuzzedDataProvider input(data, size);
  std::string source = input.ConsumeRandomLengthString(32);
  std::string text = input.ConsumeRemainingBytesAsString();

  engine::ParseEnvelope(text);
  interface_files::WriteEntry(computer.pc().files, kPostOffice, text);
  engine::CarryPostOffice(computer.engine());
  fuzzing::Require(interface_files::ReadTopEntry(computer.pc().files, kPostOffice).empty(),
                   "an envelope stayed in the post office");

  engine::Route(computer.engine(), source, text, engine::From::kAnotherNode);
  return 0;
}
