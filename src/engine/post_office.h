// The post office: the engine takes the envelopes that programs of this computer append to the
// post-office input queue, in the order written, and carries each one: "SENDTO [node] text" to
// that node through the transport, "DO text" here.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace engine {

struct Engine;

// What the post office keeps between its rounds.
struct PostOfficeState {
  // Failed tries of the top entry.
  int failed_tries = 0;
  // The nodes whose texts wait in a queue beside the post office (their quota was full), once
  // that folder has been looked at.
  std::optional<std::set<std::string>> waiting_for;
};

struct Envelope {
  std::string source;       // the "SET SOURCE" computer
  std::string destination;  // empty for "DO"
  std::string text;
};

// Nothing for an entry that is no envelope.
std::optional<Envelope> ParseEnvelope(const std::string& entry);

// Carries the envelopes waiting in the post office. An entry leaves the queue only once it has
// been carried, so an engine stopped in between carries it after its restart. One that cannot
// be carried (no envelope, too big, an unknown node, no inbox here) or that fails again and again
// moves to the dead-letter queue beside the post office, so it never holds up the others. A text
// for a node whose quota is full moves, with its id, to that node's waiting queue beside the post
// office, and so do the node's later texts: they go in their order once it has taken some,
// before the post office's, and the texts for every other node go meanwhile.
bool CarryPostOffice(Engine& engine);
// The dead-letter queue of a post-office queue: "Dead letters.POF" in its folder.
std::string DeadLetterQueue(const std::string& queue);
// The queue beside the post office where texts for the node wait: "Waiting for NODE.POF".
std::string WaitingQueue(const std::string& queue, const std::string& node);

}  // namespace engine
