// The record of the ids of the messages applied, on a real file.
#include "engine/applied_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

// The record of applied ids is cut back to what it keeps while the engine runs. What was begun
// before a cut and not yet ended is still pending after it: an engine killed right after the cut
// finds it at its next start and settles it, instead of applying the message again.
TEST(AppliedIdsTest, ALinePendingAtACutOfTheRecordIsFoundAfterAKill) {
  TempPrefix p;
  const char* record = "C:\\Applied message ids";
  {
    engine::AppliedIds killed(p.os(), record, 2);
    killed.Begin("pending", "C:\\Net\\Nimbo.POF");
    killed.Begin("dropped", "C:\\Net\\Other.POF");
    killed.Begin("ended", "C:\\Net\\Other.POF");
    killed.Drop("dropped");
    killed.Record("ended");
    // More lines than the record keeps twice over: it is cut, and cut again.
    for (int i = 0; i < 10; ++i) killed.Record("id" + std::to_string(i));
  }
  engine::AppliedIds restarted(p.os(), record, 2);
  std::vector<std::pair<std::string, std::string>> pending = {{"pending", "C:\\Net\\Nimbo.POF"}};
  EXPECT_EQ(restarted.Interrupted(), pending);
  EXPECT_TRUE(restarted.Contains("id9"));
  EXPECT_FALSE(restarted.Contains("pending"));
}

}  // namespace
