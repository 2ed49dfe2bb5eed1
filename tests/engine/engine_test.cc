// The engine as a whole: what wakes it when it is idle.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "engine/transport/spool.h"
#include "interface_files/queue.h"
#include "platform/folder_watch.h"
#include "support/engine_fixture.h"

namespace {

class EngineTest : public testing_support::EngineFixture {};

TEST_F(EngineTest, AnIdleEngineWakesForEachOfItsWorkSourcesAndNothingElse) {
  p.os().CreateFolders("C:\\ZELK");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool wakes;
  } cases[] = {
      {"a post-office entry",
       [&] { interface_files::WriteEntry(p.files(), kPostOffice, "SET SOURCE = PC1\r\nDO x"); },
       true},
      {"a spool message",
       [&] {
         engine::Spool(p.os(), spool_folder, "PC2")
             .Send("PC1", {engine::MessageKind::kText, "", {}, "x"});
       },
       true},
      {"a ZELK request", [&] { p.Write("C:\\ZELK\\1", "request"); }, true},
      {"another queue beside the post office",
       [&] { interface_files::WriteEntry(p.files(), "C:\\Net\\Other.POF", "x"); }, false},
  };
  platform::FolderWatch watch;
  watch.WaitOn(engine::WorkSources(e));
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(watch.Rest(std::chrono::milliseconds(0)), c.wakes) << c.what;
  }
}

}  // namespace
