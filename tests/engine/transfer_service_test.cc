// The transfer service between two engines of one computer: which answers to a download count.
#include "engine/transfer_service.h"

#include <gtest/gtest.h>

#include <string>

#include "databank/entries.h"
#include "engine/checksum.h"
#include "engine/delivery.h"
#include "engine/transport/spool.h"
#include "support/engine_fixture.h"
#include "support/host_files.h"

namespace {

using testing_support::WriteHostFile;

class TransferServiceTest : public testing_support::EngineFixture {};

// A download that PC1 asked of PC2: an answer that merely names the transfer and PC2 as its sender
// is taken for a forgery; only PC2's own answer, which carries the request's token, counts.
TEST_F(TransferServiceTest, AFileAnswerCountsOnlyWhenItCarriesTheTokenOfTheRequest) {
  engine::Spool pc2_spool(p.os(), spool_folder, "PC2");
  engine::Engine pc2(p.computer(), pc2_spool);
  p.Write("C:\\Music\\a.mp3", "genuine");
  p.Write("C:\\Nimbo.dat", "FileName1=orv://PC2/C:\\Music\\a.mp3\r\n");
  p.os().CreateFolders("C:\\Downloads");
  p.Write("C:\\ZELK\\1",
          "--- Entry by CFP Default on 12-13-2026 10:00:00\r\nfteAction Copy\r\nFromName PC2\r\n"
          "FromPath C:\\Music\\a.mp3\r\nToPath C:\\Downloads\\a.mp3\r\n");
  engine::WatchZelk(e);
  auto state = [&] {
    return databank::Query(p.db(), "C:\\ORV\\Engine\\Transfers.dat", "Transfer1 state");
  };
  ASSERT_EQ(state(), "requested");

  std::string forged = "forged";
  for (const char* token : {"", "Token: 00000000000000000000000000000000\n"}) {
    WriteHostFile(spool_host + "/PC1/new/forged",
                  std::string("ORV-SPOOL 1\nKind: chunk\nFrom: PC2\nTransfer: 1\n") + token +
                      "Offset: 0\nSize: 6\nChecksum: " + engine::ChecksumText(forged) + "\n\n" +
                      forged);
    engine::ReceiveSpool(e);
    EXPECT_EQ(state(), "requested") << token;
    EXPECT_FALSE(p.Exists("C:\\Downloads\\a.mp3")) << token;
  }

  engine::ReceiveSpool(pc2);
  engine::ReceiveSpool(e);
  EXPECT_EQ(state(), "done");
  EXPECT_EQ(p.Read("C:\\Downloads\\a.mp3"), "genuine");
}

}  // namespace
