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
// What comes before the body, for a transport that writes the body from where it lies.
std::string FormatHead(const SpoolMessage& message);
// Nothing for bytes that are no message, and the problem: "malformed", or the unknown kind they
// name. The body keeps the bytes' own memory.
std::optional<SpoolMessage> ParseMessage(std::string bytes, std::string& problem);

}  // namespace engine
