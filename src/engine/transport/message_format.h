// How a message between engines is written, whichever transport carries it: "ORV-SPOOL 1",
// header lines "Name: value" (Kind and From first), an empty line, then the body.
#pragma once

#include <optional>
#include <string>

#include "engine/transport/transport.h"

namespace engine {

// A node's name as messages and the spool's folders carry it: letters, digits, '-', '_', '.'.
bool ValidNodeName(const std::string& node);

std::string FormatMessage(const SpoolMessage& message);
// Nothing for bytes that are no message.
std::optional<SpoolMessage> ParseMessage(const std::string& bytes);

}  // namespace engine
