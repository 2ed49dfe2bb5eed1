// A computer, PC1, with its engine on a spool, and beside it a hostile or broken node, EVIL
// (hostile_node_main.cc), that answers PC1's fetches as the test tells it: the bytes, the size it
// announces, where it stops, silence or a refusal. What PC1 makes of it is the test's to check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/cluster_fixture.h"

namespace testing_support {

class HostilePeerFixture : public ClusterFixture {
 protected:
  static constexpr const char* kHostile = "EVIL";

  // Makes PC1 (with an empty C:\Downloads) and starts its engine and the hostile node.
  void SetUp() override;
  void TearDown() override;
  std::vector<std::string> TransportArguments(const std::string&) override {
    return {"--cluster", root + "/spool"};
  }

  // What the hostile node answers from now on: key=value lines (see hostile_node_main.cc).
  void Answer(const std::vector<std::string>& lines);
  // Answers every fetch with these bytes, whole.
  void Serve(const std::string& bytes);
  // The fetches it took, a line "fetch PATH OFFSET" each.
  std::string Fetches();
  void StartHostileNode();
  // SIGSTOP, SIGCONT or SIGKILL to it.
  void SignalHostileNode(int signal);

  std::string answers;  // the host file it reads its answers from
  int hostile_pid = -1;
};

}  // namespace testing_support
