// The id under which the post office carries its top entry, on a real record.
#include "engine/carrying_id.h"

#include <gtest/gtest.h>

#include <string>

#include "support/engine_fixture.h"

namespace {

class CarryingIdTest : public testing_support::EngineFixture {};

// An engine killed after sending its top entry and before taking it off the queue sends it again
// when it restarts: under the same id, so the cluster keeps one copy.
TEST_F(CarryingIdTest, ATextIsCarriedUnderOneIdUntilItLeavesTheQueue) {
  const std::string record = "C:\\Carrying id";
  const std::string entry = "SET SOURCE = PC1\r\nSENDTO [PC2] Nimbo: a\r\n";
  std::string id = engine::CarryingId(p.os(), record).For(entry);
  EXPECT_EQ(engine::CarryingId(p.os(), record).For(entry), id);
  engine::CarryingId after_restart(p.os(), record);
  EXPECT_NE(after_restart.For(entry + "x"), id);
  after_restart.Forget();
  // The same bytes sent again later are a text of their own.
  EXPECT_NE(after_restart.For(entry), id);
}

}  // namespace
