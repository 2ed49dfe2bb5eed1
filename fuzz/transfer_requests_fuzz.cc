// Whatever a program of this computer writes into the ZELK folder and whatever another node
// answers or asks, the transfer service handles it or refuses it, and no message stays waiting
// once the engine has had its rounds.
#include <fuzzer/FuzzedDataProvider.h>

#include "engine/delivery.h"
#include "engine/transfer_service.h"
#include "engine/transport/spool.h"
#include "fuzz/fuzz_computer.h"
#include "fuzz/require.h"
#include "interface_files/queue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzComputer& computer = fuzzing::Fresh();
  FuzzedDataProvider input(data, size);
  interface_files::WriteEntry(computer.pc().files, "C:\\ZELK\\1",
                              input.ConsumeRandomLengthString(512));
  engine::WatchZelk(computer.engine());

  const engine::MessageKind kKinds[] = {engine::MessageKind::kFetch,  engine::MessageKind::kRefused,
                                        engine::MessageKind::kAnswer, engine::MessageKind::kStore,
                                        engine::MessageKind::kDelete, engine::MessageKind::kList};
  const char* const kHeaders[] = {"Transfer", "Path",   "Size",  "Checksum", "Reason",
                                  "State",    "Upload", "Grant", "Source",   "Offset"};
  engine::SpoolMessage message;
  message.kind = input.PickValueInArray(kKinds);
  for (const char* header : kHeaders) {
    if (input.ConsumeBool()) message.headers[header] = input.ConsumeRandomLengthString(128);
  }
  message.body = input.ConsumeRemainingBytesAsString();
  computer.other().Send("PC1", message);
  // An answer this node sends itself arrives during a round and waits for the next one, and a
  // failure that may pass is tried again a few rounds later.
  engine::Engine& engine = computer.engine();
  for (int round = 0;
       round <= engine::kAttemptsBeforeSettingAside && !engine.transport.Waiting().empty();
       ++round) {
    engine::ReceiveSpool(engine);
  }
  fuzzing::Require(engine.transport.Waiting().empty(),
                   "a message of the other node stayed waiting");
  return 0;
}
