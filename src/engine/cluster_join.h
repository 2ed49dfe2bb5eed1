// How an engine joins its cluster: the transport its node was set up for, the check that no other
// engine of the node lives, and the patient wait for message servers that do not answer yet.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/transport/transport.h"
#include "node/computer.h"

namespace engine {

// What keeps an engine from running, in words for the person who started it.
class CannotRun : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Settings that cannot work, or stores that are not the project's: the engine ends at once.
[[noreturn]] void StopForGood(node::Computer& pc, const std::string& reason);

// A line for the terminal while message servers are waited for.
using TellWaiting = std::function<void(const std::string& line)>;

// Joins the cluster; null when a stop was asked for first. Message servers that do not answer are
// waited for, however long (they may be starting, or choosing their leaders), and the wait is told
// once; settings that cannot work end the engine at once, with what to set right.
std::unique_ptr<Transport> JoinClusterPatiently(node::Computer& pc, const std::string& node,
                                                const TellWaiting& tell_waiting);

}  // namespace engine
