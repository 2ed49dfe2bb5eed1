// Any bytes in a spool folder are a message or nothing; a message read is written again as the
// same message.
#include "engine/transport/message_format.h"
#include "fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  std::optional<engine::SpoolMessage> message =
      engine::ParseMessage(std::string(reinterpret_cast<const char*>(data), size), problem);
  if (!message) return 0;
  std::optional<engine::SpoolMessage> again =
      engine::ParseMessage(engine::FormatMessage(*message), problem);
  fuzzing::Require(again && again->kind == message->kind && again->from == message->from &&
                       again->headers == message->headers && again->body == message->body,
                   "a message read and written again reads as another message");
  return 0;
}
