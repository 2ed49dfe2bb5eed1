// The repair program: how it shrinks a STATUS databank, and a run of it on a real one.
#include "engine/repair.h"

#include <gtest/gtest.h>

#include <string>

#include "databank/entries.h"
#include "support/engine_fixture.h"

namespace {

class RepairProgramTest : public testing_support::EngineFixture {};

TEST(RepairTest, ShrinkKeepsTheFirstOfEachKeyWithoutPadding) {
  EXPECT_EQ(engine::ShrinkStatus("A=1   \r\n\r\nnoise\r\nB = 2\r\na=9\r\nC=\r\n=x\nD=4"),
            "A=1\r\nB=2\r\nD=4\r\n");
}

TEST_F(RepairProgramTest, RepairShrinksTheStatusDatabankAndSaysItIsDone) {
  std::string padding;
  for (int i = 0; i < 500; ++i)
    padding += "Old" + std::to_string(i % 5) + "=value" + std::string(60, ' ') + "\r\n";
  p.Write("C:\\STATUS", "Local ID=PC1\r\nRuzidi path=C:\\Ruzidi.EXE\r\n" + padding);
  engine::RepairStatus(p.computer());
  // Far too big, and the repair installed: still the repair never asks for itself.
  EXPECT_TRUE(p.desktop().shown.empty());
  std::string status = p.Read("C:\\STATUS");
  EXPECT_LT(status.size(), 400u);
  EXPECT_EQ(databank::Query(p.db(), "C:\\STATUS", "Ruzidi running"), "No");
  EXPECT_EQ(databank::Query(p.db(), "C:\\STATUS", "Old3"), "value");
}

}  // namespace
