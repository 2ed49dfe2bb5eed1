// What arrives at a computer: texts are routed by their address prefix ("Nimbo: " into the
// inbox of the application named before the colon, "OPEN: "/"Open: " starts an application,
// "Trawlix: " to the search service, "User: " kept for the user (transfers/user_messages.h),
// "Shell: " for the engine); the other kinds of message go to the search and transfer services.
#pragma once

#include <string>

#include "engine/engine.h"

namespace engine {

// Where a text was taken from: the post office, which only programs of this computer write, or
// the transport, from another node. Only this computer commands the engine.
enum class From { kThisComputer, kAnotherNode };

// Gives why the text cannot be delivered (no address, no inbox for the application), or an empty
// text once it is. Throws when a file operation fails, which may pass.
std::string Route(Engine& engine, const std::string& source, const std::string& text, From from);
// Hands "<app>: <text>" to the application here: an entry of its inbox that names the source and
// holds the text without its address. Gives why it cannot, or an empty text.
std::string DeliverToApplication(Engine& engine, const std::string& source,
                                 const std::string& text);
// Handles the messages waiting for this node, oldest first. A message that cannot be delivered,
// or fails again and again, is set aside; none of them holds up the messages behind it.
bool ReceiveSpool(Engine& engine);

}  // namespace engine
