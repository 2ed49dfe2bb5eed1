// The engine of PC1 on a temporary prefix, meeting PC2 in a spool folder of its own: the Pathbook
// names the inboxes, the post office, the data variables, the collection and the ZELK folder that
// the engine's tests look at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/transport/spool.h"
#include "interface_files/queue.h"
#include "support/host_files.h"
#include "support/temp_prefix.h"

namespace testing_support {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Write("C:\\Pathbook",
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\nNimbo interface=C:\\Net\\Nimbo.POF\r\n"
            "Other interface=C:\\Net\\Other.POF\r\nORVC PO Input=C:\\Net\\PO.POF\r\n"
            "ORVC Data variables=C:\\Net\\Data.dat\r\nNimbo file data=C:\\Nimbo.dat\r\n"
            "System Information=C:\\Info.dat\r\nZELK_COMM=C:\\ZELK\r\n");
    p.Write("C:\\STATUS", "Local ID=PC1\r\n");
    p.os().CreateFolders("C:\\Net");
    // The engine's own folder, which holds its records, as on every node.
    p.os().CreateFolders("C:\\ORV\\Engine");
    spool.Join();
    engine::Spool(p.os(), spool_folder, "PC2").Join();
  }
  void TearDown() override { RemovePrefixFolder(spool_host); }

  // Takes every entry out of a queue.
  std::vector<std::string> TakeAll(const std::string& queue) {
    std::vector<std::string> entries;
    for (std::string entry; !(entry = interface_files::ReadTopEntry(p.files(), queue)).empty();) {
      entries.push_back(entry);
      interface_files::DeleteTopEntry(p.files(), queue);
    }
    return entries;
  }

  static constexpr const char* kPostOffice = "C:\\Net\\PO.POF";
  static constexpr const char* kDeadLetters = "C:\\Net\\Dead letters.POF";

  TempPrefix p;
  std::string spool_host = MakeTempFolder();
  std::string spool_folder = *p.os().VirtualPathOf(spool_host);
  engine::Spool spool{p.os(), spool_folder, "PC1"};
  engine::Engine e{p.computer(), spool};
};

}  // namespace testing_support
