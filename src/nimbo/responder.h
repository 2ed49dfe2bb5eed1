// The responder: answers other computers' detail requests ("Return, <identifier>") from the
// local collection, the STATUS registry or the system information databank, and answers "?" and
// any message not understood with the program's version. Every answer goes back to the sender.
#pragma once

#include <string_view>

#include "nimbo/nimbo.h"

namespace window {

void AnswerDetails(Nimbo& nimbo, std::string_view rest);
void AnswerVersion(Nimbo& nimbo);
void AnswerUnknown(Nimbo& nimbo);

}  // namespace window
