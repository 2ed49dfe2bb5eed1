// Downloads from a node that answers as a test tells it, through the engine of PC1.
#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/hostile_peer.h"

namespace {

using testing_support::ReadHostFile;

class HostileDownloadTest : public testing_support::HostilePeerFixture {};

TEST_F(HostileDownloadTest, AFileServedWholeArrivesByteForByte) {
  std::string bytes;
  for (int i = 0; i < 700000; ++i) bytes += static_cast<char>(i * 7 % 251);  // several chunks
  Serve(bytes);
  testing_support::ProcessResult got =
      Orv("PC1", {"get", "orv://EVIL/C:\\Files\\whole.bin", "C:\\Downloads\\"});
  ASSERT_EQ(got.status, 0) << got.out << got.err;
  EXPECT_EQ(ReadHostFile(Drive("PC1") + "/Downloads/whole.bin"), bytes);
  EXPECT_EQ(Fetches().substr(0, 27), "fetch C:\\Files\\whole.bin 0\n");
}

}  // namespace
