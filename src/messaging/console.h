// The console transport: messages to and from the programs on other computers, through the
// message engine's post-office input queue and each application's inbox queue.
#pragma once

#include <string>
#include <string_view>

#include "messaging/messaging.h"

namespace messaging {

enum QueueKind { kInterface = 0, kOutbox = 1 };

// Takes the next message for the application out of its inbox and gives its text (empty when
// there is none). Remembers its sender in LastSourceComputer, and answers the engine's presence
// test "!" itself.
std::string ConsoleReceive(Io& io, std::string_view application, int kind);
// Appends "SET SOURCE = <source>" and "SENDTO [<destination>] <text>" (or "DO <text>" for this
// computer) as one entry to the post-office input queue. Gives the source as it stands in the
// header. Nothing is written when C:\Pathbook names no such queue.
std::string ConsoleSend(Io& io, std::string_view source, std::string_view destination,
                        std::string_view text);
// Answers the sender of the last message received.
void ConsoleReply(Io& io, std::string_view text);
void ConsoleStartLog(Io& io, bool keep_old);

// The post-office input queue named in C:\Pathbook; empty when there is none.
std::string PostOfficeQueue(Io& io);

}  // namespace messaging
