// One ORV computer for a whole fuzzing process, made at the first input and removed at exit: a
// temporary prefix without its Z: drive, so that no input can name a host file outside the
// prefix; a Pathbook naming the databanks, queues and folders of the engine; a collection that
// offers one file; and an engine on a spool folder inside the prefix that knows one other node.
// Every input starts from the same files and fresh module state, so that a crash found once is
// found again from its input alone.
#pragma once

#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/transport/spool.h"
#include "node/computer.h"
#include "support/temp_prefix.h"

namespace fuzzing {

class FuzzComputer {
 public:
  FuzzComputer();

  testing_support::TempPrefix& prefix() { return prefix_; }
  node::Computer& pc() { return *pc_; }
  engine::Engine& engine() { return *engine_; }
  // The node that asks this one for files ("PC2"), and reads what this one sent.
  engine::Spool& other() { return *other_; }

 private:
  friend FuzzComputer& Fresh();
  void Reset();

  testing_support::TempPrefix prefix_;
  std::optional<node::Computer> pc_;
  std::optional<engine::Spool> spool_;
  std::optional<engine::Spool> other_;
  std::optional<engine::Engine> engine_;
};

// The process's computer, its files and state put back to where every input starts.
FuzzComputer& Fresh();

}  // namespace fuzzing
