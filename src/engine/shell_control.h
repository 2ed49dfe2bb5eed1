// The engine's own control commands: "Shell: " texts that programs of this computer put into the
// post office as "DO" envelopes. Route refuses them from any other node before they get here.
// Every command is logged in Engine_use.log with what it did or why it did nothing.
//
//   IP,<servers>          the node's message servers from now on (nats://host:port[,...]): the
//                         engine moves to them and keeps them in C:\Pathbook once they answer;
//                         nothing on a spool node
//   Please synchronize    a round of membership at once, with the nodes listed afresh
//   Send ID               makes this node known again and renews its heartbeat
//   Send ID List          the living nodes, into the log and as an answer
//   ID,<node>             lists the node as living in the cluster nodes folder
//   Remove,<node>         marks it DELETED! there; both stand until membership says otherwise
//   Status,<app>          the engine's state as an answer
//   Return, <app>: <text> hands the text to the application here, as from this node
//   ORV Plug,<x>          not supported
//
// Answers: an answer is a message from this node to an application on this computer, an entry of
// its inbox. Status answers the application it names; Send ID List, and Status without a name,
// answer kShellApplication, whose inbox `orv shell` waits on. An answer's first line says what it
// answers ("ID List" or "Status"); then the living nodes one a line, or the state as
// "Name = value" lines.
#pragma once

#include <string>

#include "engine/engine.h"

namespace engine {

inline constexpr const char* kShellApplication = "Orvshell";

// `command` is the text after "Shell: "; `source` the computer the envelope names.
void ShellCommand(Engine& engine, const std::string& source, const std::string& command);

}  // namespace engine
