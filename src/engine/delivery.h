// What arrives at a computer: texts are routed by their address prefix ("Nimbo: " into the
// inbox of the application named before the colon, "OPEN: "/"Open: " starts an application,
// "Trawlix: " to the search service, "User: " kept for the user (transfers/user_messages.h),
// "Shell: " for the engine); the other kinds of message go to the search and transfer services.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/sender_turns.h"

namespace engine {

struct Engine;

// What delivery keeps between its rounds.
struct DeliveryState {
  // Messages whose handling failed, by name, with the number of tries so far; they are tried
  // again in later rounds and set aside after kAttemptsBeforeSettingAside.
  std::map<std::string, int> failing;
  // Messages that could be neither removed nor set aside: passed over until the next start.
  std::set<std::string> passed_over;
  SenderTurns turns;
  // The host paths of the inboxes that were too full for the last texts: their change (the
  // application took an entry) brings the engine work.
  std::set<std::string> full_inboxes;
};

// Where a text was taken from: the post office, which only programs of this computer write, or
// the transport, from another node. Only this computer commands the engine.
enum class From { kThisComputer, kAnotherNode };

// Gives why the text cannot be delivered (no address, no inbox for the application), or an empty
// text once it is. Throws InboxFull (inbox_delivery.h) when the application's inbox holds its
// backlog already, and whatever a file operation throws, which may pass. `id`, when given, is
// the message's: its text gets into an inbox once however often it comes.
std::string Route(Engine& engine, const std::string& source, const std::string& text, From from,
                  const std::string& id = {});
// Hands "<app>: <text>" to the application here: an entry of its inbox that names the source and
// holds the text without its address. Gives why it cannot, or an empty text.
std::string DeliverToApplication(Engine& engine, const std::string& source, const std::string& text,
                                 const std::string& id = {});
// Handles the messages waiting for this node in turns per sender, each sender's oldest first. A
// message whose application's inbox is full waits in the transport, and its sender's later ones
// with it; a message that cannot be delivered, or fails again and again, is set aside; none of
// them holds up the messages of other senders. A message applied before is settled at once.
bool ReceiveSpool(Engine& engine);

}  // namespace engine
