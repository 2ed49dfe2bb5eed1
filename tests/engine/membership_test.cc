// Membership on a real spool: the cluster nodes folder follows the nodes' heartbeats.
#include "engine/membership.h"

#include <gtest/gtest.h>

#include <chrono>

#include "databank/entries.h"
#include "engine/transport/spool.h"
#include "support/engine_fixture.h"

namespace {

class MembershipTest : public testing_support::EngineFixture {};

// A heartbeat missed once may be a read while a server fails over; one that stays away marks
// its node gone.
TEST_F(MembershipTest, ANodeIsGoneOnceItsHeartbeatStaysAwayForARound) {
  databank::Set(p.db(), "C:\\Pathbook", "ORVC Cluster Nodes", "C:\\Nodes");
  p.os().CreateFolders("C:\\Nodes");
  engine::Spool pc2(p.os(), spool_folder, "PC2");
  pc2.Beat();
  engine::KeepMembership(e, true);
  EXPECT_EQ(databank::Query(p.db(), "C:\\Nodes\\PC2", "INTERNAL FLAG"), "EXISTS!");
  pc2.Leave();
  engine::KeepMembership(e, true);
  EXPECT_EQ(databank::Query(p.db(), "C:\\Nodes\\PC2", "INTERNAL FLAG"), "EXISTS!");
  p.clock().Advance(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::nanoseconds(engine::kBeatEveryNs)));
  engine::KeepMembership(e, true);
  EXPECT_EQ(databank::Query(p.db(), "C:\\Nodes\\PC2", "INTERNAL FLAG"), "DELETED!");
}

}  // namespace
