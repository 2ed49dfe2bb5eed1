// What a status of the message servers' client means to the engine and the set-up: whether it
// may pass (a server failing over, a cluster still choosing its leaders), and its words.
#pragma once

#include <nats/nats.h>

#include <string>

namespace engine {

bool PassingStatus(natsStatus status);
// The status in words, with the client's last detail when it has one.
std::string StatusText(natsStatus status);

}  // namespace engine
