// What arrives at a computer: texts are routed by their address prefix ("Nimbo: " into the
// inbox of the application named before the colon, "OPEN: "/"Open: " starts an application,
// "Trawlix: " to the search service, "User: " for the user, "Shell: " for the engine); the other
// kinds of spool message go to the search and transfer services.
#pragma once

#include <string>

#include "engine/engine.h"

namespace engine {

void Route(Engine& engine, const std::string& source, const std::string& text);
// Handles the messages waiting in this node's spool folder, oldest first.
bool ReceiveSpool(Engine& engine);

}  // namespace engine
