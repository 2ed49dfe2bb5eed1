// Existence flags, creation stamps and (un)real deletion.
#include "databank/flags.h"

#include <gtest/gtest.h>

#include "databank/entries.h"
#include "databank/paths.h"
#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

constexpr const char* kBank = "C:\\Node.results.dat";

class FlagsTest : public ::testing::Test {
 protected:
  void SetUp() override { databank::InitDatabankAccess(p.db()); }
  TempPrefix p;
};

TEST_F(FlagsTest, EnsureCreatesExactlyTheFlagAndStampLines) {
  databank::EnsureDatabank(p.db(), kBank);
  EXPECT_EQ(p.Read(kBank), "INTERNAL FLAG = EXISTS!\r\nTDS = 19:16:05 11-12-2005\r\n");
  std::string before = p.Read(kBank);
  databank::EnsureDatabank(p.db(), kBank);
  EXPECT_EQ(p.Read(kBank), before);
}

TEST_F(FlagsTest, EnsureAddsStampFromTheFileTimeThenTheFlag) {
  p.Write(kBank, "A=1\r\n");
  platform::Moment written = platform::LocalMomentOf(p.os().Stat(kBank)->modified_ns);
  databank::EnsureDatabank(p.db(), kBank);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d", written.month, written.day,
                written.year, written.hour, written.minute, written.second);
  EXPECT_EQ(p.Read(kBank), "A=1\r\nTDS=" + std::string(stamp) + "\r\nINTERNAL FLAG=EXISTS!\r\n");
}

TEST_F(FlagsTest, UnrealDeleteOnlyFlipsTheFlagInPlaceAndEnsureFlipsItBack) {
  databank::EnsureDatabank(p.db(), kBank);
  databank::Set(p.db(), kBank, "Unreal delete", " yes ");
  databank::DeleteDatabank(p.db(), kBank);
  std::string deleted = p.Read(kBank);
  EXPECT_EQ(deleted.substr(0, 25), "INTERNAL FLAG =DELETED!\r\n");
  databank::EnsureDatabank(p.db(), kBank);
  EXPECT_EQ(p.Read(kBank).substr(0, 25), "INTERNAL FLAG =EXISTS! \r\n");
  EXPECT_EQ(p.Read(kBank).size(), deleted.size());
}

TEST_F(FlagsTest, DeleteRemovesTheFileWithoutUnrealDelete) {
  databank::EnsureDatabank(p.db(), kBank);
  databank::DeleteDatabank(p.db(), kBank);
  EXPECT_FALSE(p.Exists(kBank));
  databank::DeleteDatabank(p.db(), kBank);  // missing: nothing to do
}

TEST_F(FlagsTest, FoldersAndFolderNamesAreLeftAlone) {
  p.os().CreateFolders("C:\\Dir");
  for (const char* name : {"C:\\Dir\\", "C:\\Dir"}) {
    databank::EnsureDatabank(p.db(), name);
    databank::DeleteDatabank(p.db(), name);
  }
  EXPECT_TRUE(p.os().Stat("C:\\Dir")->is_folder);
}

}  // namespace
