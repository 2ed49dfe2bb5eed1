// The checksum that files carry between nodes.
#include "engine/checksum.h"

#include <gtest/gtest.h>

namespace {

TEST(ChecksumTest, IsTheCrc32OfZipAndPng) {
  EXPECT_EQ(engine::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(engine::Crc32(""), 0u);
  // Taken piece by piece, as a file read in pieces is.
  EXPECT_EQ(engine::Crc32("6789", engine::Crc32("12345")), 0xCBF43926u);
}

}  // namespace
